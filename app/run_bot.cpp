#include "app/run_bot.h"

#include <stdexcept>

#include "app/run_report.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"
#include "engine/core/wall_clock.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"
#include "game/bot/autoplay_player.h"
#include "game/bot/bot_input.h"
#include "game/bot/casual_player.h"
#include "game/bot/monkey_player.h"

namespace app {

const char* BotProfileName(BotProfile profile) {
    switch (profile) {
        case BotProfile::Expert:
            return "expert";
        case BotProfile::Casual:
            return "casual";
        case BotProfile::Monkey:
            return "monkey";
    }
    throw std::out_of_range("BotProfileName: profile");
}

std::optional<BotProfile> BotProfileNamed(std::string_view name) {
    if (name == "expert") return BotProfile::Expert;
    if (name == "casual") return BotProfile::Casual;
    if (name == "monkey") return BotProfile::Monkey;
    return std::nullopt;
}

std::string BotProfileProblem(std::string_view name) {
    if (BotProfileNamed(name)) return {};
    return "expected expert, casual or monkey, got \"" + std::string(name) + "\"";
}

RunBot::RunBot(BotProfile profile, Session& session, uint32_t seed)
    : profile(profile), session(session), launches(session.Launches()) {
    if (profile == BotProfile::Expert)
        expert = std::make_unique<game::AutoplayPlayer>(session.GetScene());
    else if (profile == BotProfile::Casual)
        casual = std::make_unique<game::CasualPlayer>(session.GetScene(), seed);
    else
        monkey = std::make_unique<game::MonkeyPlayer>(session.GetScene(), seed);
}

RunBot::~RunBot() = default;

void RunBot::BeforeFrame() {
    if (monkey) {
        switch (monkey->TakeAppAction()) {
            case game::MonkeyPlayer::AppAction::None:
                break;
            case game::MonkeyPlayer::AppAction::Pause:
                // No frame runs while the app is away, and the game reads no clock of its own: what
                // a trip to the background leaves behind is the save written out and the hands off
                // the screen, which the monkey sees to.
                session.Suspend();
                break;
            case game::MonkeyPlayer::AppAction::Relaunch:
                session.Relaunch();
                break;
        }
    }
    if (casual) {
        if (const std::optional<int64_t> away = casual->TakeRelaunch())
            // Closed for that long: the next launch's clock starts where this one stands, plus the
            // time away, which pays the hired help's earnings.
            session.Relaunch(engine::WallClock::Of(session.GetScene()).Now() + *away);
    }
    if (session.Launches() != launches) {
        // Relaunched, at the monkey's wish or the run's: the old scene is gone. The expert starts
        // afresh, as a person who opens the app again looks at the shop anew.
        launches = session.Launches();
        stick = nullptr;
        if (expert) expert = std::make_unique<game::AutoplayPlayer>(session.GetScene());
        if (monkey) monkey->SceneReplaced(session.GetScene());
        if (casual) casual->SceneReplaced(session.GetScene());
    }
    engine::Scene& scene = session.GetScene();
    if (!stick) stick = scene.FindObjectOfType<engine::VirtualStick>(true);
    game::BotInput hands(stick.Get(), engine::EventSystem::Of(scene));
    if (expert)
        expert->Step(hands, engine::EngineLoop::kDefaultFrameTime);
    else if (casual)
        casual->Step(hands, engine::EngineLoop::kDefaultFrameTime);
    else
        monkey->Step(hands, engine::EngineLoop::kDefaultFrameTime);
}

nlohmann::json RunBot::Report() const {
    nlohmann::json report;
    if (expert) {
        report = BotReport(*expert);
    } else if (casual) {
        report = BotReport(casual->Expert());
        report["reactions"] = casual->Reactions();
        report["detours"] = casual->Detours();
        report["partLoads"] = casual->PartLoads();
        report["pilesPassed"] = casual->PilesPassed();
        report["breaks"] = casual->Breaks();
        report["relaunches"] = casual->Relaunches();
        report["collects"] = casual->Collects();
        report["collected"] = casual->Collected();
        report["awaySeconds"] = casual->AwaySeconds();
    } else {
        report = {{"stuck", monkey->Navigator().StuckCount()},
                  {"recoveries", monkey->Navigator().Recoveries()},
                  {"taps", monkey->Taps()},
                  {"walks", monkey->Walks()},
                  {"sheetsOpened", monkey->SheetsOpened()},
                  {"sheetsClosed", monkey->SheetsClosed()},
                  {"rowsTapped", monkey->RowsTapped()},
                  {"pauses", monkey->Pauses()},
                  {"relaunches", monkey->Relaunches()}};
    }
    report["profile"] = BotProfileName(profile);
    return report;
}

}  // namespace app
