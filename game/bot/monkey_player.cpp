#include "game/bot/monkey_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "game/bot/bot_area.h"
#include "game/bot/bot_input.h"
#include "game/helpers/shop_record.h"
#include "game/systems/player/player_movement.h"

namespace game {

namespace {

// Everything that shapes the monkey's play, in one place. Times are simulated seconds.
struct MonkeyTuning {
    // Walks that go to one of the shop's places; the others end at a spot up to `nearSpread`
    // metres from one.
    float placeShare = 0.8f;
    float nearSpread = 4.0f;
    // How long it stays where a walk ended, evenly spread.
    float stayMin = 0.0f;
    float stayMax = 30.0f;
    // A walk that has not arrived by then ends where it is.
    float walkGiveUp = 20.0f;
    // How likely each kind of place is to be picked, against the others; the places of a kind
    // share its weight.
    float seatWeight = 2.0f;
    float counterWeight = 2.0f;
    float machineWeight = 2.0f;
    float pileWeight = 1.5f;
    float payZoneWeight = 2.0f;
    float upgradeZoneWeight = 1.0f;
    float shelfWeight = 1.0f;
    float sinkWeight = 1.0f;
    float officeWeight = 2.0f;
    // Mean seconds between two fidgets: the stick let go, or pushed in a random direction, for
    // a while, whatever the walk or the stay wanted.
    float fidgetEvery = 4.0f;
    float letGoShare = 0.5f;
    float fidgetMin = 0.05f;
    float fidgetMax = 1.5f;
    // An open sheet is looked at this long before each tap or push.
    float sheetWaitMin = 0.2f;
    float sheetWaitMax = 4.0f;
    // What it then does: taps the close button, taps one of the sheet's rows, or (the rest)
    // pushes the stick under the open sheet for `sheetPushMin`..`sheetPushMax` seconds.
    float sheetCloseShare = 0.5f;
    float sheetRowShare = 0.35f;
    float sheetPushMin = 0.5f;
    float sheetPushMax = 2.0f;
    // Mean seconds between two trips of the app to the background, and between two relaunches.
    float pauseEvery = 90.0f;
    float relaunchEvery = 150.0f;
    // Hands off the screen for this long after coming back from the background.
    float backMin = 0.2f;
    float backMax = 3.0f;
};
constexpr MonkeyTuning kTuning{};

// Seats, counters, machines, piles, pay zones, upgrade zones, shelves, the sink, offices.
constexpr int kPlaceKinds = 9;
// Inside a place this far from its sides counts as arrived.
constexpr float kArriveMargin = 0.3f;

// Which of the kinds above a place of the shop counts as.
int KindOf(ShopPlace place) {
    switch (place) {
        case ShopPlace::Seat:
            return 0;
        case ShopPlace::Counter:
        case ShopPlace::CounterDrop:
            return 1;
        case ShopPlace::Machine:
            return 2;
        case ShopPlace::Pile:
            return 3;
        case ShopPlace::PayZone:
            return 4;
        case ShopPlace::UpgradeZone:
            return 5;
        case ShopPlace::Shelf:
            return 6;
        case ShopPlace::Sink:
        case ShopPlace::SinkDrop:
            return 7;
        case ShopPlace::Office:
            return 8;
    }
    return 0;
}

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

MonkeyPlayer::MonkeyPlayer(engine::Scene& scene, uint32_t seed)
    : scene(&scene),
      // Apart from the shop's own random numbers, which the same seed drives.
      rngState(0x6d6f6e6b6579ull ^ (uint64_t{seed} << 17)),
      navigator(std::make_unique<BotNavigator>(scene)) {
    modeLeft = Uniform(0, 3);
    nextFidget = Uniform(0, 2 * kTuning.fidgetEvery);
    pauseIn = -kTuning.pauseEvery * std::log(1 - Uniform(0, 0.999f));
    relaunchIn = -kTuning.relaunchEvery * std::log(1 - Uniform(0, 0.999f));
}

MonkeyPlayer::~MonkeyPlayer() = default;

float MonkeyPlayer::Uniform(float low, float high) {
    const float unit = static_cast<float>(SplitMix(rngState) >> 40) / static_cast<float>(1ull << 24);
    return low + (high - low) * unit;
}

bool MonkeyPlayer::Chance(float share) {
    return Uniform(0, 1) < share;
}

MonkeyPlayer::AppAction MonkeyPlayer::TakeAppAction() {
    const AppAction action = wanted;
    wanted = AppAction::None;
    if (action == AppAction::Pause) ++pauses;
    return action;
}

void MonkeyPlayer::SceneReplaced(engine::Scene& next) {
    scene = &next;
    navigator = std::make_unique<BotNavigator>(next);
    target = nullptr;
    mode = Mode::Stay;
    modeLeft = Uniform(0, 3);
    holdLeft = 0;
    sheetWasOpen = false;
    ++relaunches;
}

void MonkeyPlayer::PickWalk() {
    // Every place the shop offers now. A kind is picked by its weight, then one place of it, so
    // six seats are not six times as likely as the one counter.
    ShopRecord& record = ShopRecord::Of(*scene);
    record.Places(places);
    const float weights[kPlaceKinds] = {kTuning.seatWeight,  kTuning.counterWeight, kTuning.machineWeight,
                                        kTuning.pileWeight,  kTuning.payZoneWeight, kTuning.upgradeZoneWeight,
                                        kTuning.shelfWeight, kTuning.sinkWeight,    kTuning.officeWeight};
    int counts[kPlaceKinds] = {};
    for (const ShopRecord::Place& p : places) ++counts[KindOf(p.kind)];
    float total = 0;
    const engine::GameObject* picked = nullptr;
    // A running pick: each place replaces the one held with the chance of its share so far.
    for (const ShopRecord::Place& p : places) {
        const int kind = KindOf(p.kind);
        const float weight = weights[kind] / static_cast<float>(counts[kind]);
        if (weight <= 0) continue;
        total += weight;
        if (Uniform(0, total) < weight) picked = p.object;
    }

    mode = Mode::Walk;
    modeLeft = kTuning.walkGiveUp;
    navigator->Reset();
    ++walks;
    target = nullptr;
    if (!picked) {
        if (const PlayerMovement* player = record.Player())
            goal = player->transform().Position() +
                   glm::vec3(Uniform(-1, 1), 0, Uniform(-1, 1)) * kTuning.nearSpread;
        return;
    }
    const BotArea area = BotArea::Of(*picked);
    const glm::vec3 centre = area.IsValid() ? area.Centre() : picked->transform().Position();
    if (Chance(kTuning.placeShare) && area.IsValid()) {
        target = picked;
        // Somewhere inside, not always the middle.
        goal = area.Nearest(centre + glm::vec3(Uniform(-1, 1), 0, Uniform(-1, 1)) * 2.0f, kArriveMargin);
    } else {
        goal = centre + glm::vec3(Uniform(-1, 1), 0, Uniform(-1, 1)) * kTuning.nearSpread;
    }
}

void MonkeyPlayer::HandleSheet(BotInput& input, const engine::PanelGroup& sheet, float dt) {
    if (!sheetWasOpen) {
        sheetWasOpen = true;
        ++sheetsOpened;
        sheetWait = Uniform(kTuning.sheetWaitMin, kTuning.sheetWaitMax);
        holdLeft = 0;
    }
    if (holdLeft > 0) {
        holdLeft -= dt;
        input.Steer(hold);
        return;
    }
    input.Steer(glm::vec2(0));
    sheetWait -= dt;
    if (sheetWait > 0) return;
    sheetWait = Uniform(kTuning.sheetWaitMin, kTuning.sheetWaitMax);
    const float choice = Uniform(0, 1);
    if (choice >= kTuning.sheetCloseShare + kTuning.sheetRowShare) {
        const float angle = Uniform(0, 6.2831853f);
        hold = glm::vec2(std::cos(angle), std::sin(angle));
        holdLeft = Uniform(kTuning.sheetPushMin, kTuning.sheetPushMax);
        return;
    }
    const bool close = choice < kTuning.sheetCloseShare;
    const ShopRecord& record = ShopRecord::Of(*scene);
    const engine::GameObject* press = nullptr;
    if (close) {
        if (const engine::Button* button = record.CloseButton(sheet)) press = &button->gameObject();
    } else {
        record.RowButtons(sheet, rowButtons);
        int rows = 0;
        // One of the rows, each as likely: the n-th replaces the pick with a chance of 1/n.
        for (const engine::Button* button : rowButtons)
            if (Uniform(0, static_cast<float>(++rows)) < 1.0f) press = &button->gameObject();
    }
    if (!press) return;
    input.Tap(engine::RectLayout::RectOf(*press).Centre());
    ++taps;
    if (!close) ++rowsTapped;
}

void MonkeyPlayer::Step(BotInput& input, float dt) {
    pauseIn -= dt;
    relaunchIn -= dt;
    if (wanted == AppAction::None && relaunchIn <= 0) {
        wanted = AppAction::Relaunch;
        relaunchIn = -kTuning.relaunchEvery * std::log(1 - Uniform(0, 0.999f));
    } else if (wanted == AppAction::None && pauseIn <= 0) {
        wanted = AppAction::Pause;
        pauseIn = -kTuning.pauseEvery * std::log(1 - Uniform(0, 0.999f));
        // The hands leave the screen as the app goes, and come back a little after it returns.
        hold = glm::vec2(0);
        holdLeft = Uniform(kTuning.backMin, kTuning.backMax);
    }

    ShopRecord& record = ShopRecord::Of(*scene);
    const PlayerMovement* player = record.Player();
    if (!player) {
        input.Steer(glm::vec2(0));
        return;
    }
    if (const engine::PanelGroup* sheet = record.OpenPanel()) {
        HandleSheet(input, *sheet, dt);
        return;
    }
    if (sheetWasOpen) {
        sheetWasOpen = false;
        ++sheetsClosed;
        holdLeft = 0;
    }

    const glm::vec3 at = player->transform().Position();
    const bool canMove = player->curSpeed > 0;
    modeLeft -= dt;
    glm::vec2 world(0);
    if (mode == Mode::Walk) {
        const engine::GameObject* place = target.Get();
        const bool arrived = place ? BotArea::Of(*place).Contains(at, kArriveMargin)
                                   : glm::length(glm::vec2(at.x - goal.x, at.z - goal.z)) < 0.5f;
        if (arrived || modeLeft <= 0) {
            mode = Mode::Stay;
            modeLeft = Uniform(kTuning.stayMin, kTuning.stayMax);
        } else {
            world = navigator->Steer(at, goal, 0.3f, canMove, dt);
        }
    } else if (modeLeft <= 0) {
        PickWalk();
    }

    nextFidget -= dt;
    if (nextFidget <= 0 && holdLeft <= 0) {
        holdLeft = Uniform(kTuning.fidgetMin, kTuning.fidgetMax);
        nextFidget = holdLeft - kTuning.fidgetEvery * std::log(1 - Uniform(0, 0.999f));
        if (Chance(kTuning.letGoShare)) {
            hold = glm::vec2(0);
        } else {
            const float angle = Uniform(0, 6.2831853f);
            hold = glm::vec2(std::cos(angle), std::sin(angle));
        }
    }
    if (holdLeft > 0) {
        holdLeft -= dt;
        input.Steer(hold);
        return;
    }
    input.Steer(BotInput::StickFor(*player, world));
}

}  // namespace game
