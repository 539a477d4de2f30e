/*
 * Switches a tray between its clean and dirty look, with both public calls going through one
 * helper that turns one object on and the other off.
 */
#include "game/profiles/machines/tray_profile.h"

#include "engine/core/type_builder.h"

namespace game {

void TrayProfile::Describe(engine::TypeBuilder<TrayProfile>& t) {
    t.Field("cleanTray", &TrayProfile::cleanTray, engine::Required);
    t.Field("dirtyTray", &TrayProfile::dirtyTray, engine::Required);
}

void TrayProfile::EnableCleanTray() {
    ShowLook(true);
}
void TrayProfile::EnableDirtyTray() {
    ShowLook(false);
}

// Both objects are set on each call, so the earlier look need not be known; an empty reference is
// skipped and the other is still set.
void TrayProfile::ShowLook(bool clean) {
    if (cleanTray) cleanTray->SetActive(clean);
    if (dirtyTray) dirtyTray->SetActive(!clean);
}

}  // namespace game
