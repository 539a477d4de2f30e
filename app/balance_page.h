#pragma once
// The balance report as one self-contained page: charts in inline SVG, styles inline, no
// script and nothing fetched, so it opens from disk. The page is well-formed XHTML, and every
// chart and series carries data- attributes naming it, so tests can read the page back.
//
//   data-chart="cash|moments|served|idle"   an <svg>; data-plot="x y width height" is its plot
//                                           area, data-x-max and data-y-max its axes' ends
//   data-series="..."                       a drawn series inside a chart
#include <nlohmann/json.hpp>
#include <string>

namespace app {

class BalancePage {
public:
    // `balance` is the document BalanceReport builds.
    static std::string Render(const nlohmann::json& balance);
    // Two or more profiles' documents side by side: `both` holds `profiles` (their names, in
    // order), `byProfile` (each name's BalanceReport document), `seeds`, `minutes` and `scene`.
    // Headline tables per profile, the wallet of every profile on one chart, moments per profile.
    static std::string RenderProfiles(const nlohmann::json& both);
    // The most points a line of a chart gets; longer series are sampled evenly.
    static constexpr size_t kMaxPoints = 600;
};

}  // namespace app
