#include "engine/ui/panel_group.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_registry.h"

namespace engine {

namespace {
// Visits the enabled groups on the object and its ancestors until `visit` returns false.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
    for (const Transform* t = &object.transform(); t; t = t->Parent())
        for (const auto& c : t->gameObject().Components())
            if (auto* g = dynamic_cast<const PanelGroup*>(c.get()); g && g->IsEnabled())
                if (!visit(*g)) return;
}
}  // namespace

void PanelGroup::Describe(TypeBuilder<PanelGroup>& t) {
    t.Field("alpha", &PanelGroup::alpha);
    t.Field("interactable", &PanelGroup::interactable);
    t.Field("blocksRaycasts", &PanelGroup::blocksRaycasts);
    t.Field("modal", &PanelGroup::modal);
}

float PanelGroup::ClampedAlpha() const {
    return alpha > 0 ? (alpha < 1 ? alpha : 1.0f) : 0.0f;
}

bool PanelGroup::Visible() const {
    return gameObject().ActiveInHierarchy() && EffectiveAlpha() > 0;
}

float PanelGroup::AlphaOf(const GameObject& object) {
    float a = 1;
    // Nested groups at 0.5 and 0.5 give 0.25. At 0 the walk stops, since no further factor can
    // raise it.
    ForEachGroup(object, [&](const PanelGroup& g) {
        a *= g.ClampedAlpha();
        return a > 0;
    });
    return a;
}

bool PanelGroup::InteractableOf(const GameObject& object) {
    bool on = true;
    // The assignment is also the returned value: the first group that says false ends the walk,
    // and with no groups the result stays true.
    ForEachGroup(object, [&](const PanelGroup& g) { return on = g.interactable; });
    return on;
}

bool PanelGroup::BlocksRaycastsOf(const GameObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const PanelGroup& g) { return on = g.blocksRaycasts; });
    return on;
}

void PanelGroup::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void PanelGroup::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
}

}  // namespace engine
