// The golden run: the shipped shop played headless for a minute with a fixed seed and a fixed
// walk of the stick, its end state written as text and hashed. Any change of behaviour changes
// the hash; a change that is meant is recorded by running
//
//   BREADSHOP_UPDATE_GOLDEN=1 ./build/debug/tests/e2e_tests --gtest_filter='GoldenRun.*'
//
// which rewrites tests/data/golden/shop.hash and shop.state; commit both with the change, and
// the diff of shop.state shows what moved. Positions and floats are rounded before hashing so
// that debug, release and sanitizer builds agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "game/registry.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "shipped_shop.h"
#include "shop_state.h"
#include "stick_walk.h"

namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;
constexpr long kFrames = 3600;
constexpr uint32_t kSeed = 20261224;
constexpr long kFramesPerStop = 300;

const std::filesystem::path kGoldenFolder = std::filesystem::path(BREADSHOP_TEST_DATA) / "golden";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GoldenRun : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<app::Session>(testing::ShippedShop(kSeed));
        scene = &session->GetScene();
        prefs = &session->Store();
        player = scene->FindObjectOfType<game::PlayerMovement>();
        stick = scene->FindObjectOfType<engine::VirtualStick>(true);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(stick, nullptr);
    }

    // A tour of the stations, each stop held for a fixed number of frames: the stick steers to
    // the stop and lets go within reach of it. Stops the shop no longer has are walked past.
    void Play() {
        struct Stop {
            const char* object;
            glm::vec3 offset;
        };
        const Stop tour[] = {{"BreadMachine", {0, 0, -1.9f}}, {"Counter", {0, 0, 1.2f}},
                             {"CleanShelf", {0, 0, -1.0f}},   {"Counter", {0, 0, 1.2f}},
                             {"CounterCash", {0, 0, 0}},      {"Sink", {0, 0, -1.3f}}};
        long frame = 0;
        for (int lap = 0; frame < kFrames; ++lap)
            for (const Stop& stop : tour) {
                engine::GameObject* target = scene->Find(stop.object);
                const glm::vec3 at = target ? target->transform().Position() + stop.offset : glm::vec3(0.0f);
                for (long i = 0; i < kFramesPerStop && frame < kFrames; ++i, ++frame) {
                    const glm::vec3 p = player->transform().Position();
                    const glm::vec3 d(at.x - p.x, 0.0f, at.z - p.z);
                    stick->SetInput(target && glm::length(d) > 0.25f ? testing::StickFor(d)
                                                                     : glm::vec2(0.0f));
                    engine::EngineLoop::RunFrames(*scene, 1, kFrame);
                }
                if (frame >= kFrames) break;
            }
    }

    std::string State() {
        return "frames " + std::to_string(kFrames) + " seed " + std::to_string(kSeed) + "\n" +
               testing::ShopState(*scene, *prefs);
    }

    std::unique_ptr<app::Session> session;
    engine::Scene* scene = nullptr;  // the session's
    engine::PrefsStore* prefs = nullptr;
    game::PlayerMovement* player = nullptr;
    engine::VirtualStick* stick = nullptr;
};

TEST_F(GoldenRun, ShopPlaysTheSameMinuteAsRecorded) {
    Play();
    const std::string state = State();
    std::ostringstream hex;
    hex << std::hex << testing::Fnv1a(state);
    const std::string hash = hex.str();

    const std::filesystem::path hashFile = kGoldenFolder / "shop.hash";
    const std::filesystem::path stateFile = kGoldenFolder / "shop.state";
    if (const char* update = std::getenv("BREADSHOP_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(kGoldenFolder);
        std::ofstream(hashFile) << hash << "\n";
        std::ofstream(stateFile) << state;
        ASSERT_TRUE(std::ofstream(hashFile, std::ios::app)) << hashFile;
        std::cout << "golden run recorded: " << hash << " in " << hashFile << "\n";
        return;
    }
    std::string recorded = ReadFile(hashFile);
    while (!recorded.empty() && (recorded.back() == '\n' || recorded.back() == '\r')) recorded.pop_back();
    if (recorded == hash) return;

    // Where the run first parts from the recording, to start the search.
    const std::string before = ReadFile(stateFile);
    std::istringstream was(before), now(state);
    std::string wasLine, nowLine;
    int line = 0;
    while (true) {
        ++line;
        const bool moreWas = static_cast<bool>(std::getline(was, wasLine));
        const bool moreNow = static_cast<bool>(std::getline(now, nowLine));
        if (!moreWas && !moreNow) break;
        if (!moreWas || !moreNow || wasLine != nowLine) break;
    }
    const std::filesystem::path written =
        std::filesystem::temp_directory_path() / "breadshop-golden-shop.state";
    std::ofstream(written) << state;
    ADD_FAILURE()
        << "the shop's golden run changed: hash " << hash << ", recorded "
        << (recorded.empty() ? "nothing" : recorded) << " in " << hashFile << ".\n"
        << "First difference, line " << line << ":\n  recorded: " << wasLine << "\n  now:      " << nowLine
        << "\nThis run's state is in " << written << ". If the change is meant, record it with\n"
        << "  BREADSHOP_UPDATE_GOLDEN=1 ./build/debug/tests/e2e_tests --gtest_filter='GoldenRun.*'\n"
        << "and commit tests/data/golden/ with it.";
}

}  // namespace
