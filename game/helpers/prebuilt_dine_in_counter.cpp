#include "game/helpers/prebuilt_dine_in_counter.h"

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/dine_in_customer_manager.h"

namespace game {

void PrebuiltDineInCounter::Describe(engine::TypeBuilder<PrebuiltDineInCounter>&) {}

// Start rather than Awake: the manager reads the key in its own Awake, which may come before
// or after this one; by Start every Instance is set, so the order in the file does not matter.
void PrebuiltDineInCounter::Start() {
    scene().Prefs().SetInt(PrefKeys::HasCounterDineIn, 1);
    if (DineInCustomerManager* manager = DineInCustomerManager::Instance.Get()) manager->startSystem = true;
}

}  // namespace game
