#include "engine/core/field_traits.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/math_util.h"

namespace engine {

std::string JsonKind(const nlohmann::json& j) {
    return j.type_name();
}

void FieldTraits<bool>::Load(bool& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonKind(j));
    out = j.get<bool>();
}

void FieldTraits<int32_t>::Load(int32_t& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            ctx.Fail("value " + std::to_string(v) + " does not fit a 32-bit integer");
        out = static_cast<int32_t>(v);
        return;
    }
    if (j.is_number_unsigned()) ctx.Fail("value does not fit a 32-bit integer");
    ctx.Fail("expected a whole number, got " + JsonKind(j));
}

void FieldTraits<float>::Load(float& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, got " + JsonKind(j));
    double v = j.get<double>();
    if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max())
        ctx.Fail("number out of range for a float");
    out = static_cast<float>(v);
}

void FieldTraits<std::string>::Load(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text, got " + JsonKind(j));
    out = j.get<std::string>();
}

namespace {

template <int N>
void LoadVector(glm::vec<N, float, glm::defaultp>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<size_t>(N))
        ctx.Fail("expected a list of " + std::to_string(N) + " numbers, got " + JsonKind(j));
    for (int i = 0; i < N; ++i) FieldTraits<float>::Load(out[i], j[static_cast<size_t>(i)], ctx);
}

}  // namespace

void FieldTraits<glm::vec2>::Load(glm::vec2& out, const nlohmann::json& j, LoadContext& ctx) {
    LoadVector<2>(out, j, ctx);
}

void FieldTraits<glm::vec3>::Load(glm::vec3& out, const nlohmann::json& j, LoadContext& ctx) {
    LoadVector<3>(out, j, ctx);
}

void FieldTraits<glm::vec4>::Load(glm::vec4& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.Fail("expected a colour like \"#ffcc00\"");
        glm::vec4 c(1);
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
    glm::vec4 v(1);
    for (size_t i = 0; i < j.size(); ++i) FieldTraits<float>::Load(v[static_cast<int>(i)], j[i], ctx);
    out = v;
}

void FieldTraits<glm::quat>::Load(glm::quat& out, const nlohmann::json& j, LoadContext& ctx) {
    glm::vec3 e;
    FieldTraits<glm::vec3>::Load(e, j, ctx);
    out = EulerDegrees(e);
}

int32_t LoadEnumValue(const nlohmann::json& j, LoadContext& ctx, const std::string_view* names, size_t count,
                      std::string (*expected)()) {
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (size_t i = 0; i < count; ++i)
            if (names[i] == name) return static_cast<int32_t>(i);
        ctx.Fail("unknown value \"" + name + "\", expected " + expected());
    }
    if (j.is_number_integer()) {
        int32_t v;
        FieldTraits<int32_t>::Load(v, j, ctx);
        return v;
    }
    ctx.Fail("expected " + expected() + ", got " + JsonKind(j));
    return 0;  // not reached: Fail throws
}

void FieldTraits<LayerMask>::Load(LayerMask& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < 0 || v > 0xffffffffLL) ctx.Fail("layer mask out of range");
        out.bits = static_cast<uint32_t>(v);
        return;
    }
    if (!j.is_array()) ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
    out.bits = 0;
    for (auto& n : j) {
        if (!n.is_string()) ctx.Fail("expected layer names in the list");
        int layer = ctx.LayerIndex(n.get<std::string>());
        if (layer < 0 || layer > 31) ctx.Fail("unknown layer \"" + n.get<std::string>() + "\"");
        out.bits |= 1u << layer;
    }
}

GameObject& LoadObjectPath(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected an object path, got " + JsonKind(j));
    GameObject* o = ctx.FindObject(j.get<std::string>());
    if (!o) ctx.Fail("no object at path \"" + j.get<std::string>() + "\"");
    return *o;
}

GameObject* LoadOptionalObjectPath(const nlohmann::json& j, LoadContext& ctx, std::string& path) {
    if (j.is_null()) return nullptr;
    GameObject& o = LoadObjectPath(j, ctx);
    path = j.get<std::string>();
    return &o;
}

void FieldTraits<Ref<GameObject>>::Load(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx) {
    out = j.is_null() ? Ref<GameObject>() : Ref<GameObject>(LoadObjectPath(j, ctx));
}

void FieldTraits<Ref<Transform>>::Load(Ref<Transform>& out, const nlohmann::json& j, LoadContext& ctx) {
    out = j.is_null() ? Ref<Transform>() : Ref<Transform>(LoadObjectPath(j, ctx).transform());
}

void FieldTraits<Prefab>::Load(Prefab& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = Prefab{};
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a template name, got " + JsonKind(j));
    out = ctx.FindTemplate(j.get<std::string>());
    if (!out) ctx.Fail("no template named \"" + j.get<std::string>() + "\"");
}

size_t LoadListSize(const nlohmann::json& j, LoadContext& ctx, std::string (*expected)()) {
    if (!j.is_array()) ctx.Fail("expected " + expected() + ", got " + JsonKind(j));
    return j.size();
}

const nlohmann::json& ListItem(const nlohmann::json& j, size_t index) {
    return j[index];
}

void LoadFieldsByName(void* out, const std::vector<FieldInfo>& fields, const nlohmann::json& j,
                      LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object with fields, got " + JsonKind(j));
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = nullptr;
        for (auto& candidate : fields)
            if (candidate.name == key) f = &candidate;
        if (!f) ctx.Fail("unknown field \"" + key + "\"");
        f->load(out, value, ctx);
    }
    for (auto& f : fields)
        if (f.required && !j.contains(f.name)) ctx.Fail("missing required field \"" + f.name + "\"");
}

}  // namespace engine
