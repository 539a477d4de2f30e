#include "engine/ui/pictogram.h"

#include "engine/ui/ui_registry.h"

namespace engine {

void Pictogram::Describe(TypeBuilder<Pictogram>& t) {
    t.Field("name", &Pictogram::name);
    t.Field("worldSpace", &Pictogram::worldSpace);
    t.Field("worldSize", &Pictogram::worldSize);
    t.Field("minHeight", &Pictogram::minHeight);
    t.Field("lift", &Pictogram::lift);
    t.Field("plate", &Pictogram::plate);
}

void Pictogram::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void Pictogram::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
}

}  // namespace engine
