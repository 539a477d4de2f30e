#pragma once
// A tray item's two looks: clean (stacked and served) and dirty (left by a guest after a meal).
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class TrayProfile : public engine::Component {
public:
    engine::Ref<engine::GameObject> cleanTray;
    engine::Ref<engine::GameObject> dirtyTray;

    void EnableCleanTray();
    void EnableDirtyTray();

    static void Describe(engine::TypeBuilder<TrayProfile>& t);

private:
    void ShowLook(bool clean);
};

}  // namespace game
