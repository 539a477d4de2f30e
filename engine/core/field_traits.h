#pragma once
// How each kind of field value is read from a scene file and copied with a template.
// FieldTraits<T> offers Name(), Load(T&, json, context) and Copy(T&, const T&, map).
// The JSON value is only named here: what reads it lives in field_traits.cpp, so a component's
// header does not compile the JSON library.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"

namespace engine {

// The kind of a JSON value for messages: "string", "number", "null".
std::string JsonKind(const nlohmann::json& j);

// Finds the copy that stands for an object of the template. An object that is not in the map lies
// outside what was copied and stays shared: a field naming the template's own child gets the new
// child, one naming a door elsewhere in the scene keeps that door. The cast is unchecked, so the
// map must pair each object with one of the same type.
template <class T>
T* Remapped(T* object, const ObjectMap& map) {
    if (!object) return nullptr;
    auto it = map.find(object);
    return it == map.end() ? object : static_cast<T*>(it->second);
}

template <>
struct FieldTraits<bool> {
    static std::string Name() { return "true or false"; }
    static void Load(bool& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(bool& dst, const bool& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<int32_t> {
    static std::string Name() { return "a whole number"; }
    static void Load(int32_t& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(int32_t& dst, const int32_t& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<float> {
    static std::string Name() { return "a number"; }
    static void Load(float& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(float& dst, const float& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<std::string> {
    static std::string Name() { return "a text"; }
    static void Load(std::string& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(std::string& dst, const std::string& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<glm::vec2> {
    static std::string Name() { return "a list of 2 numbers"; }
    static void Load(glm::vec2& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(glm::vec2& dst, const glm::vec2& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<glm::vec3> {
    static std::string Name() { return "a list of 3 numbers"; }
    static void Load(glm::vec3& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(glm::vec3& dst, const glm::vec3& src, const ObjectMap&) { dst = src; }
};

// Colours and other 4-vectors: [r, g, b] (alpha 1), [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<glm::vec4> {
    static std::string Name() { return "a list of 3 or 4 numbers or a \"#rrggbb\" colour"; }
    static void Load(glm::vec4& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(glm::vec4& dst, const glm::vec4& src, const ObjectMap&) { dst = src; }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<glm::quat> {
    static std::string Name() { return "a list of 3 angles in degrees"; }
    static void Load(glm::quat& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(glm::quat& dst, const glm::quat& src, const ObjectMap&) { dst = src; }
};

// A member's name or its number; `expected` names the members for messages, asked for only
// when the value is wrong.
int32_t LoadEnumValue(const nlohmann::json& j, LoadContext& ctx, const std::string_view* names, size_t count,
                      std::string (*expected)());

template <class E>
struct FieldTraits<E, std::enable_if_t<NamedEnum<E>>> {
    static std::string Name() {
        std::string s = "one of";
        for (std::string_view n : EnumNames<E>::names) {
            s += ' ';
            s += n;
        }
        return s;
    }
    static void Load(E& out, const nlohmann::json& j, LoadContext& ctx) {
        out = static_cast<E>(
            LoadEnumValue(j, ctx, std::data(EnumNames<E>::names), std::size(EnumNames<E>::names), &Name));
    }
    static void Copy(E& dst, const E& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<LayerMask> {
    static std::string Name() { return "a layer mask (a number or a list of layer names)"; }
    static void Load(LayerMask& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(LayerMask& dst, const LayerMask& src, const ObjectMap&) { dst = src; }
};

// The object a path names; fails when the value is no path or names nothing.
GameObject& LoadObjectPath(const nlohmann::json& j, LoadContext& ctx);
// The same, or null for a JSON null; `path` receives the path as written.
GameObject* LoadOptionalObjectPath(const nlohmann::json& j, LoadContext& ctx, std::string& path);

template <>
struct FieldTraits<Ref<GameObject>> {
    static std::string Name() { return "an object path"; }
    static void Load(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(Ref<GameObject>& dst, const Ref<GameObject>& src, const ObjectMap& map) {
        dst = Remapped(src.Get(), map);
    }
};

template <>
struct FieldTraits<Ref<Transform>> {
    static std::string Name() { return "an object path"; }
    static void Load(Ref<Transform>& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(Ref<Transform>& dst, const Ref<Transform>& src, const ObjectMap& map) {
        dst = Remapped(src.Get(), map);
    }
};

template <class C>
struct FieldTraits<Ref<C>,
                   std::enable_if_t<std::is_base_of_v<Component, C> && !std::is_same_v<C, Transform>>> {
    static std::string TypeLabel() {
        const TypeInfo* t = TypeRegistry::Get().Find(std::type_index(typeid(C)));
        return t ? t->name : std::string("component");
    }
    static std::string Name() { return "a path to an object with a " + TypeLabel(); }
    static void Load(Ref<C>& out, const nlohmann::json& j, LoadContext& ctx) {
        std::string path;
        GameObject* o = LoadOptionalObjectPath(j, ctx, path);
        if (!o) {
            out = Ref<C>();
            return;
        }
        C* c = o->GetComponent<C>();
        if (!c) ctx.Fail("object \"" + path + "\" has no " + TypeLabel());
        out = Ref<C>(c);
    }
    static void Copy(Ref<C>& dst, const Ref<C>& src, const ObjectMap& map) { dst = Remapped(src.Get(), map); }
};

template <>
struct FieldTraits<Prefab> {
    static std::string Name() { return "a template name"; }
    static void Load(Prefab& out, const nlohmann::json& j, LoadContext& ctx);
    // A template naming itself (a spawner that spawns more of its kind) keeps naming the
    // template: a copy of the copy would pick up whatever happened to the copy at run time.
    static void Copy(Prefab& dst, const Prefab& src, const ObjectMap&) { dst = src; }
};

// A list's length, failing with `expected` when the value is no list; ListItem reads its items.
size_t LoadListSize(const nlohmann::json& j, LoadContext& ctx, std::string (*expected)());
const nlohmann::json& ListItem(const nlohmann::json& j, size_t index);

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Name() { return "a list of " + FieldTraits<T>::Name(); }
    static void Load(std::vector<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        size_t n = LoadListSize(j, ctx, &Name);
        out.clear();
        out.resize(n);
        for (size_t i = 0; i < n; ++i) FieldTraits<T>::Load(out[i], ListItem(j, i), ctx);
    }
    static void Copy(std::vector<T>& dst, const std::vector<T>& src, const ObjectMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldTraits<T>::Copy(dst[i], src[i], map);
    }
};

// Plain records edited in the scene (a row of a table): a struct with a static
// Describe(TypeBuilder<R>&), loaded from a JSON object by field name.
template <class R>
concept Record = std::is_class_v<R> && !std::is_base_of_v<Component, R> && requires(TypeBuilder<R> & b) {
    R::Describe(b);
};

template <class R>
const std::vector<FieldInfo>& RecordFields();

// Loads the fields of the record at `out` from a JSON object by name.
void LoadFieldsByName(void* out, const std::vector<FieldInfo>& fields, const nlohmann::json& j,
                      LoadContext& ctx);

// Loads a record's fields from a JSON object by name; record types with a FieldTraits of their
// own (to check more after loading) start from this.
template <class R>
void LoadRecordFields(R& out, const nlohmann::json& j, LoadContext& ctx) {
    LoadFieldsByName(&out, RecordFields<R>(), j, ctx);
}

template <class R>
struct FieldTraits<R, std::enable_if_t<Record<R>>> {
    static std::string Name() { return "an object with fields"; }
    static void Load(R& out, const nlohmann::json& j, LoadContext& ctx) { LoadRecordFields(out, j, ctx); }
    // Copies the described fields alone; a member left out of Describe keeps what dst had. The
    // field's own copy function takes the source first, the reverse of the order here.
    static void Copy(R& dst, const R& src, const ObjectMap& map) {
        for (auto& f : RecordFields<R>()) f.copy(&src, &dst, map);
    }
};

}  // namespace engine
