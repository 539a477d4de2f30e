#include "game/profiles/stacking_handler.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/label.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/helpers/tower_display.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/systems/stacking_system.h"

namespace game {

void StackingHandler::Describe(engine::TypeBuilder<StackingHandler>& t) {
    t.Field("contents", &StackingHandler::contents);
    t.Field("stackPivot", &StackingHandler::stackPivot, engine::Required);
    t.Field("tweenDelay", &StackingHandler::tweenDelay);
    t.Field("jumpPower", &StackingHandler::jumpPower);
    t.Field("yOffset", &StackingHandler::yOffset);
    t.Field("maxDrawnItems", &StackingHandler::maxDrawnItems, engine::NoFlags, &TowerDisplay::CheckCap);
    t.Field("countBadge", &StackingHandler::countBadge);
}

void StackingHandler::Awake() {
    // Read before any Start: the sink writes it as it lays its set into a shop that had none.
    traysKept = scene().Prefs().HasKey(PrefKeys::TraysLaid);
    ShowCount();
}

void StackingHandler::ShowCount() {
    TowerDisplay::ShowBadge(countBadge.Get(), soupsMade.size(), maxDrawnItems,
                            glm::vec3(0, static_cast<float>(maxDrawnItems) * yOffset, 0));
}

void StackingHandler::Start() {
    if (!KeepsCount()) return;
    const bool food = contents == PlayerContents::Food;
    countKey =
        PrefKeys::Key(food ? PrefKeys::StackCount : PrefKeys::TrayCount, PrefKeys::PathName(gameObject()));
    engine::PrefsStore& prefs = scene().Prefs();
    // Items already here (the sink's set laid first) are what the stack holds; nothing is laid
    // over them. Trays are laid only from a save that keeps them: without it the sink lays its
    // whole set.
    if (!prefs.HasKey(countKey) || !soupsMade.empty() || (!food && !traysKept)) {
        // A count left unread is put right with the first write.
        countSaved = prefs.GetInt(countKey, 0);
        SaveCount();
        return;
    }
    int32_t count = std::clamp(prefs.GetInt(countKey, 0), 0, kMaxRestoredItems);
    if (itemLimit >= 0) count = std::min(count, itemLimit);
    engine::Prefab prefab = food ? (itemPrefab ? itemPrefab : scene().FindTemplate(kFoodTemplate))
                                 : scene().FindTemplate(kTrayTemplate);
    if (!prefab) count = 0;
    engine::Transform& pivot = Pivot();
    for (int32_t i = 0; i < count; ++i) {
        engine::GameObject& item = scene().Instantiate(prefab, pivot.Position(), glm::quat(1, 0, 0, 0));
        if (auto* tray = item.GetComponent<TrayProfile>()) {
            if (contents == PlayerContents::DirtyTray)
                tray->EnableDirtyTray();
            else
                tray->EnableCleanTray();
        }
        item.transform().SetParent(&pivot, true);
        item.transform().SetLocalPosition(glm::vec3(0, static_cast<float>(soupsMade.size()) * yOffset, 0));
        item.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        soupsMade.emplace_back(item);
        TowerDisplay::ItemJoined(item, soupsMade.size() - 1, maxDrawnItems);
    }
    ShowCount();
    curYPos = static_cast<float>(soupsMade.size()) * yOffset;
    countSaved = prefs.GetInt(countKey, 0);
    // A count cut to the limit is written back as what the stack now holds.
    SaveCount();
    // The guest who left these trays is gone, but the seat is not free until they are cleared.
    if (!soupsMade.empty())
        if (SittingPoint* owner = seat.Get()) owner->UseTheSpot();
}

// Written at each change, in the same step as the carrier's own count, so an item moving between
// them is saved in one place.
void StackingHandler::SaveCount() {
    if (!KeepsCount() || countKey.empty()) return;
    const int32_t count = static_cast<int32_t>(soupsMade.size());
    if (count == countSaved) return;
    countSaved = count;
    scene().Prefs().SetInt(countKey, count);
}

engine::Transform& StackingHandler::Pivot() {
    return stackPivot ? *stackPivot : transform();
}

void StackingHandler::AddToStack(engine::Ref<engine::GameObject> soupProfile) {
    if (!soupProfile) {
        engine::Log::Warning(gameObject().Path() +
                             ": StackingHandler.AddToStack got an item that no longer exists");
        return;
    }
    soupsMade.push_back(soupProfile);
    TowerDisplay::ItemJoined(*soupProfile, soupsMade.size() - 1, maxDrawnItems);
    ShowCount();
    float y = curYPos;
    engine::Transform& item = soupProfile->transform();
    item.SetParent(&Pivot(), true);

    // The item may still be hopping towards the stack it came from; two tweens on one
    // transform would pull it two ways.
    auto& tweens = engine::Tweens::Of(scene());
    tweens.Kill(item);
    tweens.LocalJump(item, glm::vec3(0, y, 0), jumpPower, 1, tweenDelay).SetEase(engine::Ease::Linear);
    tweens.LocalRotate(item, glm::vec3(0), 0);
    tweens.Scale(item, glm::vec3(1), 0);

    // Derived from the count instead of summed, so rounding never builds up on a stack that
    // fills and empties all session long.
    curYPos = static_cast<float>(soupsMade.size()) * yOffset;
    SaveCount();
}

engine::Ref<engine::GameObject> StackingHandler::GetLastSoupItem() {
    assert(!soupsMade.empty() && "StackingHandler.GetLastSoupItem on an empty stack");
    if (soupsMade.empty()) return {};
    engine::Ref<engine::GameObject> top = soupsMade.back();
    soupsMade.pop_back();
    if (top) TowerDisplay::ItemLeft(*top);
    ShowCount();
    curYPos = static_cast<float>(soupsMade.size()) * yOffset;
    SaveCount();
    // Freed here, not only when a carrier walks onto the seat: a run still going there takes the
    // next guest's tray too, and the seat must not stay booked for a guest who has gone.
    if (soupsMade.empty())
        if (SittingPoint* owner = seat.Get()) owner->ClearTheSpot();
    return top;
}

void StackingHandler::CarrierEntered(StackingSystem& carrier) {
    if (IsCarrierPresent(carrier)) return;
    // A carrier destroyed while here never said it left.
    std::erase_if(carriersPresent, [](const engine::Ref<StackingSystem>& c) { return !c; });
    carriersPresent.emplace_back(carrier);
}

void StackingHandler::CarrierLeft(const StackingSystem& carrier) {
    std::erase_if(carriersPresent,
                  [&](const engine::Ref<StackingSystem>& c) { return !c || c.Get() == &carrier; });
}

bool StackingHandler::IsCarrierPresent(const StackingSystem& carrier) const {
    for (const auto& c : carriersPresent)
        if (c.Get() == &carrier) return true;
    return false;
}

bool StackingHandler::IsPlayerTriggering() const {
    for (const auto& c : carriersPresent)
        if (c) return true;
    return false;
}

}  // namespace game
