#pragma once
// A sound clip as the scene names it: the name of a recipe in the sound recipe table
// (assets/sounds/recipes.json). The Audio system synthesises the samples once per recipe.
#include <string>

// The builder first: it pulls in the field traits in the order they need.
#include "engine/core/type_builder.h"

namespace engine {

struct AudioClip {
    std::string name;

    bool Empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// Written in a scene as the recipe's name, "pick"; null for no clip.
template <>
struct FieldTraits<AudioClip> {
    static std::string Name() { return "a sound recipe name"; }
    static void Load(AudioClip& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(AudioClip& dst, const AudioClip& src, const ObjectMap&) { dst = src; }
};

}  // namespace engine
