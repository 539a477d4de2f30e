#pragma once
// The monkey: an autoplay profile that is not a player but a fault finder. It walks to the
// shop's places (seats, counters, piles, zones, shelves, offices, machines) or somewhere near
// them, stays a while doing little, holds and lets go of the stick at random, walks off part way
// through a pick-up or a payment, opens upgrade sheets by walking into offices and closes them
// or taps their rows, and now and then sends the app to the background or closes and relaunches
// it. Everything comes from the seed it is given, so a run it finds a fault in plays again.
//
// Like the autoplay player it reads the shop through its read model (ShopRecord) and acts through
// BotInput; what it does to the app itself (a pause, a relaunch) it only asks for, and the run
// that hosts it carries it out before the next input (TakeAppAction).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "game/bot/bot_navigator.h"
#include "game/helpers/shop_record.h"

namespace engine {
class Button;
class GameObject;
class PanelGroup;
class Scene;
}  // namespace engine

namespace game {

class BotInput;

class MonkeyPlayer {
public:
    enum class AppAction { None, Pause, Relaunch };

    MonkeyPlayer(engine::Scene& scene, uint32_t seed);
    ~MonkeyPlayer();

    // Reads the shop as the last frame left it and gives the input for the next frame of `dt`.
    void Step(BotInput& input, float dt);
    // What it wants done to the app before its next step; asked once a step, then forgotten.
    AppAction TakeAppAction();
    // The game was relaunched: the old scene and everything held from it are gone.
    void SceneReplaced(engine::Scene& scene);

    // Its own counts, for the report.
    int Walks() const { return walks; }
    int Taps() const { return taps; }
    int SheetsOpened() const { return sheetsOpened; }
    int SheetsClosed() const { return sheetsClosed; }
    int RowsTapped() const { return rowsTapped; }
    int Pauses() const { return pauses; }
    int Relaunches() const { return relaunches; }
    const BotNavigator& Navigator() const { return *navigator; }

private:
    enum class Mode { Walk, Stay };

    float Uniform(float low, float high);
    bool Chance(float share);
    void PickWalk();
    void HandleSheet(BotInput& input, const engine::PanelGroup& sheet, float dt);

    engine::Scene* scene;
    uint64_t rngState;
    std::unique_ptr<BotNavigator> navigator;

    Mode mode = Mode::Stay;
    std::vector<ShopRecord::Place> places;          // room for a pick, kept between picks
    std::vector<const engine::Button*> rowButtons;  // room for a tap on a row, likewise
    engine::Ref<const engine::GameObject> target;   // none: a spot on the floor
    glm::vec3 goal{0};
    float modeLeft = 0;  // Walk: time to give up; Stay: time left there
    // A hold or a let-go of the stick that overrides the walk for a while.
    glm::vec2 hold{0};
    float holdLeft = 0;
    float nextFidget = 0;

    bool sheetWasOpen = false;
    float sheetWait = 0;

    float pauseIn = 0;
    float relaunchIn = 0;
    AppAction wanted = AppAction::None;

    int walks = 0;
    int taps = 0;
    int sheetsOpened = 0;
    int sheetsClosed = 0;
    int rowsTapped = 0;
    int pauses = 0;
    int relaunches = 0;
};

}  // namespace game
