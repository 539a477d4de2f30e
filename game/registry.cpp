#include "game/registry.h"

#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "game/helpers/arrow_pointer.h"
#include "game/helpers/btn_animator.h"
#include "game/helpers/camera_look.h"
#include "game/helpers/door_helper.h"
#include "game/helpers/hint_guide.h"
#include "game/helpers/pictograms.h"
#include "game/helpers/sdk_init.h"
#include "game/helpers/sitting_point.h"
#include "game/helpers/texture_animate.h"
#include "game/helpers/upgrade_tick.h"
#include "game/helpers/waypoint_marker.h"
#include "game/managers/audio_manager.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/camera_changer.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/events_manager.h"
#include "game/managers/offline_earnings.h"
#include "game/managers/particle_manager.h"
#include "game/managers/ui_manager.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/counters/dish_counter.h"
#include "game/profiles/counters/drive_thru_counter_profile.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/counters/trash_area_profile.h"
#include "game/profiles/customers/car_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/dining_table_profile.h"
#include "game/profiles/food_profile.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/profiles/unlock_profile.h"
#include "game/profiles/upgrades/machine_upgrade_profile.h"
#include "game/profiles/upgrades/reception_upgrade_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/player/player_animation.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/resource_system.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    Pictograms::AddToBook();
    auto& r = engine::TypeRegistry::Get();
    // Managers.
    r.Register<EventsManager>("EventsManager");
    r.Register<CashManager>("CashManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<ParticleManager>("ParticleManager");
    r.Register<BoardingManager>("BoardingManager");
    r.Register<DineInCustomerManager>("DineInCustomerManager");
    r.Register<DriveThruCustomerManager>("DriveThruCustomerManager");
    r.Register<UIManager>("UIManager");
    r.Register<CameraChanger>("CameraChanger");
    r.Register<WorkersManager>("WorkersManager");
    r.Register<OfflineEarnings>("OfflineEarnings");
    // Systems.
    r.Register<PlayerAnimation>("PlayerAnimation");
    r.Register<PlayerMovement>("PlayerMovement");
    r.Register<StackingSystem>("StackingSystem");
    r.Register<CollisionDetectionSystem>("CollisionDetectionSystem");
    r.Register<ResourceSystem>("ResourceSystem");
    r.Register<CashGenerationSystem>("CashGenerationSystem");
    r.Register<WorkerSystem>("WorkerSystem");
    // Profiles.
    r.Register<StackingHandler>("StackingHandler");
    r.Register<FoodProfile>("FoodProfile");
    r.Register<TrayProfile>("TrayProfile");
    r.Register<DishCounter>("DishCounter");
    r.Register<TrashAreaProfile>("TrashAreaProfile");
    r.Register<DineInCounterProfile>("DineInCounterProfile");
    r.Register<DriveThruCounterProfile>("DriveThruCounterProfile");
    r.Register<ReceptionProfile>("ReceptionProfile");
    r.Register<SoupMachineProfile>("SoupMachineProfile");
    r.Register<SinkMachineProfile>("SinkMachineProfile");
    r.Register<CustomerProfile>("CustomerProfile");
    r.Register<CarProfile>("CarProfile");
    r.Register<DiningTableProfile>("DiningTableProfile");
    r.Register<UnlockProfile>("UnlockProfile");
    r.Register<MachineUpgradeProfile>("MachineUpgradeProfile");
    r.Register<ReceptionUpgradeProfile>("ReceptionUpgradeProfile");
    r.Register<ItemUpgradeProfile>("ItemUpgradeProfile");
    r.Register<CounterHandlerProfile>("CounterHandlerProfile");
    // Helpers.
    r.Register<SittingPoint>("SittingPoint");
    r.Register<UpgradeTick>("UpgradeTick");
    r.Register<WaypointMarker>("WaypointMarker");
    r.Register<ArrowPointer>("ArrowPointer");
    r.Register<HintGuide>("HintGuide");
    r.Register<SdkInit>("SdkInit");
    r.Register<BtnAnimator>("BtnAnimator");
    r.Register<CameraLook>("CameraLook");
    r.Register<DoorHelper>("DoorHelper");
    r.Register<TextureAnimate>("TextureAnimate");
}

}  // namespace game
