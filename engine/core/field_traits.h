/*
 * Picks a reader and a copier for each field type at compile time. Compound types recurse: vectors
 * and lists load each element through the element's traits, and records go through their own field
 * lists, so a list of records holding references needs no code of its own. Load reports bad input
 * through ctx.Fail, and the lines after such a call rely on it not returning. Copy receives a map
 * from template objects to their copies; the object and component references look things up in it,
 * lists and records pass it on, and plain values ignore it.
 */
#pragma once
// How each kind of field value is read from a scene file and copied with a template.
// FieldTraits<T> offers Name(), Load(T&, json, context) and Copy(T&, const T&, map).
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math_util.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {

// Left undefined, so a field of an unsupported type fails to compile. The second parameter is the
// slot for the enable_if conditions of the enumeration, component reference and record versions.
template <class T, class = void>
struct FieldTraits;

inline std::string JsonKind(const nlohmann::json& j) {
    return j.type_name();
}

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
    static void Load(bool& out, const nlohmann::json& j, LoadContext& ctx) {
        // Nothing is converted: 0, 1 and "true" are refused.
        if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonKind(j));
        out = j.get<bool>();
    }
    static void Copy(bool& dst, const bool& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<int32_t> {
    static std::string Name() { return "a whole number"; }
    static void Load(int32_t& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            // Read as 64 bits first, so that 3000000000 is refused instead of being wrapped by the
            // cast. A number written as 2.0 is a floating-point value to the JSON library and does
            // not enter this branch.
            auto v = j.get<int64_t>();
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                ctx.Fail("value " + std::to_string(v) + " does not fit a 32-bit integer");
            out = static_cast<int32_t>(v);
            return;
        }
        if (j.is_number_unsigned()) ctx.Fail("value does not fit a 32-bit integer");
        ctx.Fail("expected a whole number, got " + JsonKind(j));
    }
    static void Copy(int32_t& dst, const int32_t& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<float> {
    static std::string Name() { return "a number"; }
    static void Load(float& out, const nlohmann::json& j, LoadContext& ctx) {
        // Whole numbers pass as well, so a scene may write 2 for 2.0.
        if (!j.is_number()) ctx.Fail("expected a number, got " + JsonKind(j));
        double v = j.get<double>();
        // The check is made on the double: 1e39 is finite there but too large for a float. NaN
        // needs the isfinite test, since it compares false with the limit.
        if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max())
            ctx.Fail("number out of range for a float");
        out = static_cast<float>(v);
    }
    static void Copy(float& dst, const float& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<std::string> {
    static std::string Name() { return "a text"; }
    static void Load(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a text, got " + JsonKind(j));
        out = j.get<std::string>();
    }
    static void Copy(std::string& dst, const std::string& src, const ObjectMap&) { dst = src; }
};

// Shared by the two- and three-part vectors, which take exactly N entries. The 4-vector has traits
// of its own because it also accepts three entries or a colour text.
template <int N>
struct VecTraits {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string Name() { return "a list of " + std::to_string(N) + " numbers"; }
    static void Load(V& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() != static_cast<size_t>(N))
            ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
        for (int i = 0; i < N; ++i) FieldTraits<float>::Load(out[i], j[static_cast<size_t>(i)], ctx);
    }
    static void Copy(V& dst, const V& src, const ObjectMap&) { dst = src; }
};
template <>
struct FieldTraits<glm::vec2> : VecTraits<2> {};
template <>
struct FieldTraits<glm::vec3> : VecTraits<3> {};

// Colours and other 4-vectors: [r, g, b] (alpha 1), [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<glm::vec4> {
    static std::string Name() { return "a list of 3 or 4 numbers or a \"#rrggbb\" colour"; }
    static void Load(glm::vec4& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            // Seven characters are the # and three pairs of digits; nine add a pair for alpha.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
                ctx.Fail("expected a colour like \"#ffcc00\"");
            // Starts at 1 throughout, so a colour without an alpha pair stays opaque.
            glm::vec4 c(1);
            // i is the place just before a pair of digits, and i / 2 is the channel. In "#ffcc00",
            // i = 2 reads "cc": 12 * 16 + 12 = 204, and 204 / 255 = 0.8 goes to channel 1. The
            // bound ends the loop after i = 4 for seven characters and after i = 6 for nine.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int v = 0;
                for (size_t k = 1; k <= 2; ++k) {
                    char ch = s[i + k];
                    int d = ch >= '0' && ch <= '9'   ? ch - '0'
                            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                     : -1;
                    if (d < 0) ctx.Fail("expected a colour like \"#ffcc00\"");
                    v = v * 16 + d;
                }
                c[static_cast<int>(i / 2)] = static_cast<float>(v) / 255.0f;
            }
            out = c;
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
        // A list of three leaves the fourth part at 1. List entries are taken as written, neither
        // clamped nor divided by 255 as the digit pairs are.
        glm::vec4 v(1);
        for (size_t i = 0; i < j.size(); ++i) FieldTraits<float>::Load(v[static_cast<int>(i)], j[i], ctx);
        out = v;
    }
    static void Copy(glm::vec4& dst, const glm::vec4& src, const ObjectMap&) { dst = src; }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<glm::quat> {
    static std::string Name() { return "a list of 3 angles in degrees"; }
    static void Load(glm::quat& out, const nlohmann::json& j, LoadContext& ctx) {
        glm::vec3 e;
        // The vec3 traits check the length and the numbers, so a wrong list is reported in their
        // words.
        FieldTraits<glm::vec3>::Load(e, j, ctx);
        out = EulerDegrees(e);
    }
    static void Copy(glm::quat& dst, const glm::quat& src, const ObjectMap&) { dst = src; }
};

// Chosen for any enumeration that has an EnumNames list; one without it finds no traits and does
// not compile.
template <class E>
struct FieldTraits<E, std::enable_if_t<NamedEnum<E>>> {
    // For the example in enum_names.h this gives "one of None Tray Food DirtyTray".
    static std::string Name() {
        std::string s = "one of";
        for (std::string_view n : EnumNames<E>::names) {
            s += ' ';
            s += n;
        }
        return s;
    }
    static void Load(E& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_string()) {
            // The match is exact, including upper and lower case.
            auto v = EnumFromString<E>(j.get<std::string>());
            if (!v) ctx.Fail("unknown value \"" + j.get<std::string>() + "\", expected " + Name());
            out = *v;
            return;
        }
        // The number is the member's value: in that same example 2 and "Food" load the same
        // member.
        if (j.is_number_integer()) {
            int32_t v;
            FieldTraits<int32_t>::Load(v, j, ctx);
            out = static_cast<E>(v);
            return;
        }
        ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
    }
    static void Copy(E& dst, const E& src, const ObjectMap&) { dst = src; }
};

template <>
struct FieldTraits<LayerMask> {
    static std::string Name() { return "a layer mask (a number or a list of layer names)"; }
    static void Load(LayerMask& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            // A full mask of 32 layers, 4294967295, does not fit a signed 32-bit integer, so the
            // value is read as 64 bits. As a number the mask is the bits themselves: 5 means
            // layers 0 and 2.
            auto v = j.get<int64_t>();
            if (v < 0 || v > 0xffffffffLL) ctx.Fail("layer mask out of range");
            out.bits = static_cast<uint32_t>(v);
            return;
        }
        if (!j.is_array()) ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
        // Cleared first because the names below only add bits. An empty list therefore gives a
        // mask with no layers, and a name listed twice changes nothing.
        out.bits = 0;
        for (auto& n : j) {
            if (!n.is_string()) ctx.Fail("expected layer names in the list");
            int layer = ctx.LayerIndex(n.get<std::string>());
            // Has to come before the shift, which is undefined for a negative count or one of 32
            // and more.
            if (layer < 0 || layer > 31) ctx.Fail("unknown layer \"" + n.get<std::string>() + "\"");
            // Layers 0 and 3 give 1 | 8 = 9. The unsigned 1 lets layer 31 use the top bit.
            out.bits |= 1u << layer;
        }
    }
    static void Copy(LayerMask& dst, const LayerMask& src, const ObjectMap&) { dst = src; }
};

// Common first step of the object, transform and component references. It returns a reference, so
// callers need no null check, but they must deal with a JSON null before calling, since it is not
// a text and fails here. The context must already be able to find the object when the field is
// loaded.
inline GameObject& LoadObjectPath(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected an object path, got " + JsonKind(j));
    GameObject* o = ctx.FindObject(j.get<std::string>());
    if (!o) ctx.Fail("no object at path \"" + j.get<std::string>() + "\"");
    return *o;
}

template <>
struct FieldTraits<Ref<GameObject>> {
    static std::string Name() { return "an object path"; }
    static void Load(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx) {
        out = j.is_null() ? Ref<GameObject>() : Ref<GameObject>(LoadObjectPath(j, ctx));
    }
    static void Copy(Ref<GameObject>& dst, const Ref<GameObject>& src, const ObjectMap& map) {
        // A source whose object has been destroyed reads as null, and the copy then starts out
        // empty.
        dst = Remapped(src.Get(), map);
    }
};

template <>
struct FieldTraits<Ref<Transform>> {
    static std::string Name() { return "an object path"; }
    static void Load(Ref<Transform>& out, const nlohmann::json& j, LoadContext& ctx) {
        // The transform is taken straight from the object, so unlike other components it cannot be
        // reported as absent.
        out = j.is_null() ? Ref<Transform>() : Ref<Transform>(LoadObjectPath(j, ctx).transform());
    }
    static void Copy(Ref<Transform>& dst, const Ref<Transform>& src, const ObjectMap& map) {
        dst = Remapped(src.Get(), map);
    }
};

template <class C>
struct FieldTraits<Ref<C>,
                   std::enable_if_t<std::is_base_of_v<Component, C> && !std::is_same_v<C, Transform>>> {
    // Looked up when a message is built, so an unregistered type still gets a readable, if vague,
    // error.
    static std::string TypeLabel() {
        const TypeInfo* t = TypeRegistry::Get().Find(std::type_index(typeid(C)));
        return t ? t->name : std::string("component");
    }
    static std::string Name() { return "a path to an object with a " + TypeLabel(); }
    static void Load(Ref<C>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            out = Ref<C>();
            return;
        }
        GameObject& o = LoadObjectPath(j, ctx);
        C* c = o.GetComponent<C>();
        // Reading j as a text is fine here, as LoadObjectPath has already refused anything else.
        if (!c) ctx.Fail("object \"" + j.get<std::string>() + "\" has no " + TypeLabel());
        out = Ref<C>(c);
    }
    // The map must hold the components as well as their objects; a component absent from it would
    // leave the copy pointing at the template's own.
    static void Copy(Ref<C>& dst, const Ref<C>& src, const ObjectMap& map) { dst = Remapped(src.Get(), map); }
};

template <>
struct FieldTraits<Prefab> {
    static std::string Name() { return "a template name"; }
    static void Load(Prefab& out, const nlohmann::json& j, LoadContext& ctx) {
        // Null is the way to clear the field; a name that finds no template is an error, not an
        // empty value.
        if (j.is_null()) {
            out = Prefab{};
            return;
        }
        if (!j.is_string()) ctx.Fail("expected a template name, got " + JsonKind(j));
        out = ctx.FindTemplate(j.get<std::string>());
        if (!out) ctx.Fail("no template named \"" + j.get<std::string>() + "\"");
    }
    // A template naming itself (a spawner that spawns more of its kind) keeps naming the
    // template: a copy of the copy would pick up whatever happened to the copy at run time.
    static void Copy(Prefab& dst, const Prefab& src, const ObjectMap&) { dst = src; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Name() { return "a list of " + FieldTraits<T>::Name(); }
    static void Load(std::vector<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
        // Clearing before the resize makes every element a fresh one. Otherwise records already in
        // the list would keep their old values for fields the JSON leaves out.
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldTraits<T>::Load(out[i], j[i], ctx);
    }
    // Goes element by element instead of assigning the whole list, so references inside it are
    // remapped: a list of the template's child and an outside door becomes the new child and the
    // same door. Elements already in dst are overwritten and the length follows src.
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

// Loads a record's fields from a JSON object by name; record types with a FieldTraits of their
// own (to check more after loading) start from this.
template <class R>
void LoadRecordFields(R& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object with fields, got " + JsonKind(j));
    const auto& fields = RecordFields<R>();
    // Walks the keys of the JSON, not the known fields, so a misspelled name is refused instead of
    // silently ignored. A field the JSON does not mention keeps the value it has in out, which for
    // a new record is its default.
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = nullptr;
        for (auto& candidate : fields)
            if (candidate.name == key) f = &candidate;
        if (!f) ctx.Fail("unknown field \"" + key + "\"");
        f->load(&out, value, ctx);
    }
    // Asks only whether the key is there: a required reference written as null passes, having been
    // loaded as empty above.
    for (auto& f : fields)
        if (f.required && !j.contains(f.name)) ctx.Fail("missing required field \"" + f.name + "\"");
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
