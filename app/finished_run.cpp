#include "app/finished_run.h"

#include "app/progress_report.h"

namespace app {

nlohmann::json FinishedRun::Report() const {
    nlohmann::json report = MakeReport(scene, options, result, errorsBefore);
    if (playFields) AddPlayFields(report, scene, frameMs);
    AddProgressFields(report, scene);
    if (!bot.is_null()) report["bot"] = bot;
    if (!memory.is_null()) report["memory"] = memory;
    if (listInvariants) report["invariants"] = InvariantsReport(result.invariants);
    return report;
}

}  // namespace app
