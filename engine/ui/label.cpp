#include "engine/ui/label.h"

#include "engine/ui/ui_registry.h"

namespace engine {

void Label::Describe(TypeBuilder<Label>& t) {
    t.Field("text", &Label::text);
    t.Field("fontSize", &Label::fontSize);
    t.Field("colour", &Label::colour);
    t.Field("alignment", &Label::alignment);
    t.Field("worldSpace", &Label::worldSpace);
    t.Field("minHeight", &Label::minHeight);
    t.Field("fitWidth", &Label::fitWidth);
    t.Field("plate", &Label::plate);
}

void Label::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void Label::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
}

}  // namespace engine
