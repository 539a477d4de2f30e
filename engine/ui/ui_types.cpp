#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"

namespace engine {

void RegisterUiTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<RectLayout>("RectLayout");
    r.Register<Label>("Label");
    r.Register<FillImage>("FillImage");
    r.Register<Pictogram>("Pictogram");
    r.Register<PanelGroup>("PanelGroup");
    r.Register<Button>("Button");
    r.Register<StartCalls>("StartCalls");
}

}  // namespace engine
