#include "game/bot/casual_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_surface.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "game/bot/bot_input.h"
#include "game/bot/bot_navigator.h"
#include "game/helpers/shop_record.h"
#include "game/managers/offline_earnings.h"
#include "game/systems/player/player_movement.h"

namespace game {

namespace {

// Everything that shapes the casual player's pace, in one place, chosen as a person plays and not
// to reach any figure. Times are seconds of play; time away is calendar seconds.
struct CasualTuning {
    // Before each new task it stands this long, evenly spread: seeing what to do next.
    float reactionMin = 0.5f;
    float reactionMax = 1.5f;
    // A share of new tasks start with a few steps elsewhere: this far off, for at most this long.
    float detourShare = 0.1f;
    float detourMin = 2.0f;
    float detourMax = 5.0f;
    float detourSeconds = 4.0f;
    // A share of loads end before the stack is full, with one item or more but short of full.
    float partLoadShare = 0.2f;
    // A share of walks to a pile are given up, and piles ignored for a few seconds.
    float passPileShare = 0.25f;
    float passPileMin = 2.0f;
    float passPileMax = 8.0f;
    // A short break, hands off, every few minutes.
    float breakEveryMin = 180.0f;
    float breakEveryMax = 360.0f;
    float breakMin = 10.0f;
    float breakMax = 45.0f;
    // Sessions: this much play, then the app is closed for 1 to 8 hours.
    float sessionMin = 8 * 60.0f;
    float sessionMax = 15 * 60.0f;
    float awayMin = 1 * 3600.0f;
    float awayMax = 8 * 3600.0f;
    // The away sheet is read this long before Collect is tapped.
    float sheetReadMin = 1.0f;
    float sheetReadMax = 3.0f;
};
constexpr CasualTuning kTuning{};

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

bool IsUnder(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->Parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

bool IsLoad(AutoplayPlayer::Job job) {
    return job == AutoplayPlayer::Job::LoadFood || job == AutoplayPlayer::Job::LoadTrays;
}

}  // namespace

CasualPlayer::CasualPlayer(engine::Scene& scene, uint32_t seed)
    // Apart from the shop's own random numbers and the monkey's, which the same seed drives.
    : scene(&scene), rngState(0x63617375616cull ^ (uint64_t{seed} << 19)) {
    SceneReplaced(scene);
    relaunches = 0;
    breakIn = Uniform(kTuning.breakEveryMin, kTuning.breakEveryMax);
}

CasualPlayer::~CasualPlayer() = default;

void CasualPlayer::SceneReplaced(engine::Scene& next) {
    scene = &next;
    // A person who opens the app again looks at the shop anew.
    expert = std::make_unique<AutoplayPlayer>(next);
    navigator = std::make_unique<BotNavigator>(next);
    offline = next.FindObjectOfType<OfflineEarnings>(true);
    lastJob = AutoplayPlayer::Job::None;
    reactionLeft = Uniform(kTuning.reactionMin, kTuning.reactionMax);
    detourLeft = 0;
    leaveWith = 0;
    passPileLeft = 0;
    breakLeft = 0;
    sheetWait = -1;
    sessionLeft = Uniform(kTuning.sessionMin, kTuning.sessionMax);
    ++relaunches;
}

float CasualPlayer::Uniform(float low, float high) {
    const double unit = static_cast<double>(SplitMix(rngState) >> 11) * (1.0 / 9007199254740992.0);
    return low + static_cast<float>(unit) * (high - low);
}

bool CasualPlayer::Chance(float share) {
    return Uniform(0, 1) < share;
}

std::optional<int64_t> CasualPlayer::TakeRelaunch() {
    std::optional<int64_t> away = wanted;
    wanted.reset();
    return away;
}

void CasualPlayer::NewTask(AutoplayPlayer::Job job) {
    ++reactions;
    reactionLeft = Uniform(kTuning.reactionMin, kTuning.reactionMax);
    leaveWith = 0;
    if (Chance(kTuning.detourShare)) StartDetour();
    if (IsLoad(job) && Chance(kTuning.partLoadShare)) {
        const int32_t capacity = ShopRecord::Of(*scene).TakeLook().capacity;
        // Short of full; a stack of one has no part-full.
        if (capacity > 1)
            leaveWith = 1 + static_cast<int32_t>(Uniform(0, 0.999f) * static_cast<float>(capacity - 1));
    }
}

void CasualPlayer::StartDetour() {
    ShopRecord& record = ShopRecord::Of(*scene);
    const PlayerMovement* player = record.Index().First<PlayerMovement>();
    if (!player) return;
    const float angle = Uniform(0, 6.2831853f);
    const float reach = Uniform(kTuning.detourMin, kTuning.detourMax);
    detourGoal = player->transform().Position() + glm::vec3(std::cos(angle), 0, std::sin(angle)) * reach;
    detourLeft = kTuning.detourSeconds;
    ++detours;
    // Stepping on a pay zone or an office on the way would buy or open something it did not mean to.
    avoid.clear();
    record.PayPlaces(payPlaces);
    for (const engine::GameObject* place : payPlaces)
        if (const BotArea area = BotArea::Of(*place); area.IsValid()) avoid.push_back(area);
    navigator->Reset();
    navigator->Avoid(avoid, record.Index().Live<engine::NavSurface>());
}

bool CasualPlayer::HandleAwaySheet(BotInput& input, float dt) {
    const OfflineEarnings* earnings = offline.Get();
    const engine::PanelGroup* sheet = earnings ? earnings->sheet.Get() : nullptr;
    if (!sheet || !sheet->Visible()) return false;
    input.Steer(glm::vec2(0));
    if (sheetWait < 0) sheetWait = Uniform(kTuning.sheetReadMin, kTuning.sheetReadMax);
    sheetWait -= dt;
    if (sheetWait > 0) return true;
    sheetWait = kTuning.sheetReadMin;  // tapped again after a while if the sheet stays
    for (const engine::Button* button : ShopRecord::Of(*scene).Index().EachLive<engine::Button>()) {
        if (!IsUnder(button->gameObject(), sheet->gameObject())) continue;
        for (const engine::ButtonCall& call : button->onClick) {
            if (call.operation != "Collect") continue;
            collected += earnings->Pending();
            ++collects;
            input.Tap(engine::RectLayout::RectOf(button->gameObject()).Centre());
            return true;
        }
    }
    return true;
}

void CasualPlayer::Step(BotInput& input, float dt) {
    playSeconds += dt;
    if (HandleAwaySheet(input, dt)) return;

    sessionLeft -= dt;
    if (sessionLeft <= 0 && !wanted) {
        const int64_t away = static_cast<int64_t>(Uniform(kTuning.awayMin, kTuning.awayMax));
        awaySeconds += away;
        wanted = away;
        input.Steer(glm::vec2(0));
        return;
    }

    ShopRecord& record = ShopRecord::Of(*scene);
    const bool panelOpen = record.OpenPanel() != nullptr;
    // A break waits for an open sheet to be dealt with: a person closes it first.
    if (breakLeft <= 0 && !panelOpen) breakIn -= dt;
    if (breakIn <= 0) {
        breakIn = Uniform(kTuning.breakEveryMin, kTuning.breakEveryMax);
        breakLeft = Uniform(kTuning.breakMin, kTuning.breakMax);
        ++breaks;
    }
    if (breakLeft > 0) {
        breakLeft -= dt;
        input.Steer(glm::vec2(0));
        return;
    }
    if (reactionLeft > 0) {
        reactionLeft -= dt;
        input.Steer(glm::vec2(0));
        return;
    }
    if (detourLeft > 0) {
        detourLeft -= dt;
        // Back from the detour the expert plans its walk anew: the one it had began elsewhere.
        if (detourLeft <= 0) expert->LeaveTask();
        const PlayerMovement* player = record.Index().First<PlayerMovement>();
        if (player) {
            const glm::vec3 at = player->transform().Position();
            const glm::vec2 world = navigator->Steer(at, detourGoal, 0.5f, player->curSpeed > 0, dt);
            if (glm::length(world) < 1e-4f) {
                detourLeft = 0;
                expert->LeaveTask();
            }
            input.Steer(BotInput::StickFor(*player, world));
            return;
        }
        detourLeft = 0;
    }
    passPileLeft = std::max(0.0f, passPileLeft - dt);

    expert->Step(input, dt);
    const AutoplayPlayer::Job job = expert->CurrentJob();
    if (job == AutoplayPlayer::Job::Collect && passPileLeft > 0) {
        // Walking past the cash for now: the expert looks again once this passes.
        expert->LeaveTask();
        input.Steer(glm::vec2(0));
        return;
    }
    if (IsLoad(job) && leaveWith > 0 && record.TakeLook().carried >= leaveWith) {
        ++partLoads;
        leaveWith = 0;
        expert->LeaveTask();
        return;
    }
    // The expert looks again every quarter second while it collects or waits, and often turns to
    // another pile: the same kind of task goes on, which a person does without a fresh look.
    if (job == lastJob) return;
    lastJob = job;
    // Standing by the counter is no task to react to, and the expert picks it again every second.
    if (job == AutoplayPlayer::Job::None || job == AutoplayPlayer::Job::Wait) return;
    if (job == AutoplayPlayer::Job::Collect && Chance(kTuning.passPileShare)) {
        ++pilesPassed;
        passPileLeft = Uniform(kTuning.passPileMin, kTuning.passPileMax);
        expert->LeaveTask();
        input.Steer(glm::vec2(0));
        return;
    }
    NewTask(job);
    // Seen now, done after the reaction: this frame's step only chose.
    input.Steer(glm::vec2(0));
}

}  // namespace game
