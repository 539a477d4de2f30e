#pragma once
// A group of UI elements shown, faded and switched together: everything on its object and
// below. Groups nest: the effective opacity is the product of the groups on the object and its
// ancestors, and a subtree is interactable (or catches touches) only when every group above
// says so. A disabled PanelGroup component counts as absent.
#include "engine/core/component.h"
#include "engine/core/type_builder.h"

namespace engine {

class GameObject;

class PanelGroup : public Component {
public:
    float alpha = 1.0f;          // 0..1
    bool interactable = true;    // buttons inside respond
    bool blocksRaycasts = true;  // elements inside catch touches; false lets them through
    // A sheet over the game: while it is shown and interactable, the keys and the gamepad move
    // and press its buttons (EventSystem::FeedCommand) instead of steering.
    bool modal = false;

    float EffectiveAlpha() const { return AlphaOf(gameObject()); }
    bool EffectiveInteractable() const { return InteractableOf(gameObject()); }
    bool EffectiveBlocksRaycasts() const { return BlocksRaycastsOf(gameObject()); }
    // Active in the hierarchy and not faded out.
    bool Visible() const;

    // The effective values for any object, through the groups on it and above it.
    static float AlphaOf(const GameObject& object);
    static bool InteractableOf(const GameObject& object);
    static bool BlocksRaycastsOf(const GameObject& object);

    // One group's own opacity, clamped to 0..1 (NaN reads as 0).
    float ClampedAlpha() const;

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<PanelGroup>& t);
};

}  // namespace engine
