#include "game/profiles/unlock_profile.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/fx/haptics.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/pool/object_pool.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/pictogram.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/prices.h"
#include "game/managers/audio_manager.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/particle_manager.h"
#include "game/systems/player/player_movement.h"

namespace game {

namespace {
// The order zones were paid in, kept beside their "Unlock" flags: a running count and each
// zone's place in it.
constexpr std::string_view kUnlockCount = "UnlockCount";
constexpr std::string_view kUnlockOrder = "UnlockOrder";
}  // namespace

void UnlockProfile::Describe(engine::TypeBuilder<UnlockProfile>& t) {
    // Zones with the same prefsId share their stored progress: both are stated in the scene.
    // "type" names the component in a scene file, so the field goes by unlockType there.
    t.Field("unlockType", &UnlockProfile::type, engine::Required);
    t.Field("prefsId", &UnlockProfile::prefsId, engine::Required);
    t.Field("itemPrice", &UnlockProfile::itemPrice, engine::Required, &Prices::CheckZonePrice);
    t.Field("priceFiller", &UnlockProfile::priceFiller);
    t.Field("associatedItem", &UnlockProfile::associatedItem, engine::Required);
    t.Field("fillerCanvas", &UnlockProfile::fillerCanvas, engine::Required);
    t.Field("unlockCol", &UnlockProfile::unlockCol, engine::Required);
    t.Field("tweenDelay", &UnlockProfile::tweenDelay);
    t.Field("cashGivingDelay", &UnlockProfile::cashGivingDelay);
    t.Field("priceText", &UnlockProfile::priceText);
    t.Field("cashPrefab", &UnlockProfile::cashPrefab, engine::Required);
    t.Field("cashTweenPos", &UnlockProfile::cashTweenPos, engine::Required);
    t.Field("easeType", &UnlockProfile::easeType);
    t.Field("displayName", &UnlockProfile::displayName);
    t.Field("nameText", &UnlockProfile::nameText);
    t.Field("pictogram", &UnlockProfile::pictogram);
    t.Field("pictogramImage", &UnlockProfile::pictogramImage);
}

void UnlockProfile::Awake() {
    engine::PrefsStore& prefs = scene().Prefs();
    isUnlocked = prefs.GetInt(PrefKeys::Key("Unlock", prefsId), 0) != 0;
    remainingKey = PrefKeys::Key("RemainingPrice", prefsId);
    curRemainingPrice = prefs.GetInt(remainingKey, itemPrice);
    if (nameText) nameText->SetText(displayName);
    if (pictogramImage) pictogramImage->SetName(pictogram);
    if (isUnlocked) {
        unlockOrder = std::max(0, prefs.GetInt(PrefKeys::Key(kUnlockOrder, prefsId), 0));
        if (unlockCol) unlockCol->SetEnabled(false);
        if (fillerCanvas) fillerCanvas->SetActive(false);
        if (associatedItem) {
            associatedItem->SetActive(true);
            associatedItem->transform().SetLocalScale(glm::vec3(1));
        }
        return;
    }
    // A locked zone always has something left to pay, and never more than its price: a stored
    // value outside that (hand-edited, or a price lowered since) is brought into range.
    const int32_t sane = std::clamp(curRemainingPrice, 1, std::max(1, itemPrice));
    if (sane != curRemainingPrice) {
        engine::Log::Warning(gameObject().Path() + ": UnlockProfile stored \"" + remainingKey + "\" " +
                             std::to_string(curRemainingPrice) + " is outside 1.." +
                             std::to_string(itemPrice) + "; using " + std::to_string(sane));
        curRemainingPrice = sane;
    }
    if (fillerCanvas) fillerCanvas->SetActive(true);
    SetFill();
    SetPriceText();
    if (unlockCol) unlockCol->SetEnabled(true);
    if (associatedItem) {
        associatedItem->SetActive(false);
        associatedItem->transform().SetLocalScale(glm::vec3(0));
    }
}

void UnlockProfile::Start() {
    cashManager = CashManager::Instance(scene());
    audioManager = AudioManager::Instance(scene());
    SetPriceText();
}

void UnlockProfile::SetFill() {
    if (!priceFiller) return;
    float fill = 0;
    // The fill is the share already paid: price 100 with 75 left gives -25 / -100 = 0.25. Widening
    // to 64 bits keeps the subtraction and the negation from overflowing, and a zero price leaves
    // the fill at 0 instead of dividing by it.
    if (itemPrice != 0)
        fill = std::clamp(static_cast<float>(curRemainingPrice - int64_t{itemPrice}) /
                              static_cast<float>(-int64_t{itemPrice}),
                          0.0f, 1.0f);
    priceFiller->SetFillAmount(fill);
}

void UnlockProfile::SetPriceText() {
    if (priceText) priceText->SetText(Prices::DollarText(curRemainingPrice));
}

void UnlockProfile::OnTriggerEnter(engine::Collider& other) {
    PlayerMovement* player = other.gameObject().GetComponent<PlayerMovement>();
    if (!player || isUnlocked) return;
    // Set before the routine starts, because the first thing its loop does is test this flag.
    isPlayerTriggering = true;
    engine::Ref<engine::Transform> from =
        player->cashSpawnPos ? player->cashSpawnPos : engine::Ref<engine::Transform>(player->transform());
    // One routine a visit: a second entry without a leave must not pay twice as fast.
    StopRoutine("StartTakingCashFromPlayer");
    StartRoutine("StartTakingCashFromPlayer", StartTakingCashFromPlayer(from));
}

void UnlockProfile::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().GetComponent<PlayerMovement>()) return;
    isPlayerTriggering = false;
    // Lets the coin sound play again on the next visit; within one visit it plays once.
    audioPlayed = false;
    StopRoutine("StartTakingCashFromPlayer");
}

engine::Routine UnlockProfile::StartTakingCashFromPlayer(engine::Ref<engine::Transform> player) {
    int32_t iterationCounter = 0;
    for (;;) {
        if (!isPlayerTriggering) {
            audioPlayed = false;
            co_return;
        }
        CashManager* wallet = cashManager ? cashManager.Get() : CashManager::Instance(scene());
        if (!wallet || wallet->totalCash <= 0) co_return;
        if (!audioPlayed) {
            audioPlayed = true;
            if (audioManager) audioManager->PlaySound("RemoveCoins");
        }
        // The last step takes only what is left: the label promised that much and no more.
        const int32_t taken = Prices::PayStep(itemPrice, curRemainingPrice, wallet->totalCash);
        curRemainingPrice -= taken;
        CashLedger::Of(scene()).PaidIn(taken);
        wallet->DecrementCashAmount(taken);
        SetFill();
        SetPriceText();
        if (iterationCounter > 2) {
            iterationCounter = 0;
            SendBanknote(player);
        }
        if (curRemainingPrice <= 0) {
            UnlockTheCounter();
            co_return;
        }
        scene().Prefs().SetInt(remainingKey, curRemainingPrice);
        ++iterationCounter;
        co_await engine::Wait(cashGivingDelay);
    }
}

// Only for show: the wallet has already been charged, so returning early without a prefab or
// target loses no money.
void UnlockProfile::SendBanknote(const engine::Ref<engine::Transform>& player) {
    if (!cashPrefab || !cashTweenPos) return;
    engine::Scene& s = scene();
    glm::vec3 from = player ? player->Position() : transform().Position();
    engine::GameObject& note = engine::ObjectPool::Of(s).Take(cashPrefab, from, glm::quat(1, 0, 0, 0));
    note.transform().SetParent(cashTweenPos.Get(), true);
    engine::Ref<engine::GameObject> noteRef(note);
    engine::Scene* sp = &s;
    // The note is already parented to cashTweenPos, so a local target of zero is that point. The
    // callback holds the note and the scene but not this zone, and checks that the note still
    // exists before giving it back to the pool.
    engine::Tweens::Of(s)
        .LocalJump(note.transform(), glm::vec3(0), 1, 1, tweenDelay)
        .SetEase(engine::Ease::Linear)
        .OnComplete([noteRef, sp] {
            if (noteRef) engine::ObjectPool::Of(*sp).Return(*noteRef);
        });
}

void UnlockProfile::UnlockTheCounter() {
    engine::Scene& s = scene();
    engine::PrefsStore& prefs = s.Prefs();
    engine::Haptics::Of(s).RigidImpact();
    if (audioManager) audioManager->PlaySound("Unlock");
    prefs.SetInt(PrefKeys::Key("Unlock", prefsId), 1);
    KeepUnlockOrder();
    if (fillerCanvas) fillerCanvas->SetActive(false);
    isUnlocked = true;
    if (unlockCol) unlockCol->SetEnabled(false);
    if (associatedItem) {
        associatedItem->SetActive(true);
        auto& tweens = engine::Tweens::Of(s);
        tweens.Kill(associatedItem->transform());
        // The navmesh takes the station at its first, tiny size; once grown it must take it again.
        engine::Scene* sp = &s;
        tweens.Scale(associatedItem->transform(), 1.0f, tweenDelay).SetEase(easeType).OnComplete([sp] {
            if (engine::NavSystem* nav = sp->FindSystem<engine::NavSystem>()) nav->SurfacesChanged();
        });
    }
    switch (type) {
        case UnlockType::CounterDineIn:
            prefs.SetInt(PrefKeys::HasCounterDineIn, 1);
            if (DineInCustomerManager* manager = DineInCustomerManager::Instance(scene()))
                manager->startSystem = true;
            break;
        case UnlockType::CounterDriveThru:
            prefs.SetInt(PrefKeys::HasCounterDriveThru, 1);
            if (DriveThruCustomerManager* road = DriveThruCustomerManager::Instance(scene()))
                road->startSystem = true;
            break;
        default:
            break;
    }
    if (ParticleManager* effects = ParticleManager::Instance(scene()))
        effects->PlayUnlockVfxAt(transform().Position());
    // Last: the onboarding may reject this zone's type, and the unlock is complete by then.
    if (BoardingManager* boarding = BoardingManager::Instance(scene())) {
        boarding->SetNextStateAs(type);
        if (type == UnlockType::Door) {
            CashManager* wallet = cashManager ? cashManager.Get() : CashManager::Instance(scene());
            if (wallet) wallet->DecrementCashAmount(0);
        }
    }
}

void UnlockProfile::KeepUnlockOrder() {
    engine::PrefsStore& prefs = scene().Prefs();
    const int32_t count = std::max(0, prefs.GetInt(kUnlockCount, 0));
    // With a stored count of 4 this zone becomes number 5, and 5 is also the new count. A negative
    // count is treated as 0, and at the largest int32_t the number stays put because adding 1
    // would overflow.
    unlockOrder = count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
    prefs.SetInt(kUnlockCount, unlockOrder);
    prefs.SetInt(PrefKeys::Key(kUnlockOrder, prefsId), unlockOrder);
}

}  // namespace game
