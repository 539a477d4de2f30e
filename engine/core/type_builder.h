#pragma once
// Declares the fields and bindable operations of a component type or a record type.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/type_registry.h"

namespace engine {

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : fields(info.fields), operations(&info.operations), info(&info) {}
    explicit TypeBuilder(std::vector<FieldInfo>& recordFields)
        : fields(recordFields), operations(nullptr), info(nullptr) {}

    // At most one in a scene, templates aside (the one-per-scene managers).
    TypeBuilder& OnePerScene() {
        if (info) info->onePerScene = true;
        return *this;
    }
    // At most one on an object.
    TypeBuilder& OnePerObject() {
        if (info) info->onePerObject = true;
        return *this;
    }
    // Needs a component of type C (or derived from it) on its own object.
    template <class C>
    TypeBuilder& Requires() {
        static_assert(std::is_base_of_v<Component, C>);
        if (info) {
            info->requirements.push_back(Requirement{
                std::type_index(typeid(C)),
                [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; }, std::string()});
        }
        return *this;
    }
    // Needs a C on its own object that `Rule` accepts; `kind` names what the rule asks for in
    // messages ("needs a trigger Collider").
    template <class C, bool (*Rule)(const C&)>
    TypeBuilder& Requires(std::string kind) {
        static_assert(std::is_base_of_v<Component, C>);
        if (info) {
            info->requirements.push_back(Requirement{std::type_index(typeid(C)),
                                                     [](const Component& c) {
                                                         const C* candidate = dynamic_cast<const C*>(&c);
                                                         return candidate != nullptr && Rule(*candidate);
                                                     },
                                                     std::move(kind)});
        }
        return *this;
    }

    // A scene field. The member keeps its code default when the file leaves the field out,
    // unless it is Required.
    template <class F, class Owner>
    TypeBuilder& Field(std::string name, F Owner::*member, unsigned flags = NoFlags) {
        static_assert(std::is_base_of_v<Owner, T>, "the member must belong to the described type");
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::Name();
        f.required = (flags & Required) != 0;
        f.load = [member](void* owner, const nlohmann::json& j, LoadContext& ctx) {
            FieldTraits<F>::Load(static_cast<T*>(owner)->*member, j, ctx);
        };
        f.copy = [member](const void* src, void* dst, const ObjectMap& map) {
            FieldTraits<F>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, map);
        };
        fields.push_back(std::move(f));
        return *this;
    }

    // A scene field with a rule on its value: `check` returns what is wrong with a loaded value,
    // or an empty text. A broken rule fails the load with the file, object and field.
    template <class F, class Owner, class Check>
    TypeBuilder& Field(std::string name, F Owner::*member, unsigned flags, Check check) {
        static_assert(std::is_invocable_r_v<std::string, Check, const F&>,
                      "the check reads the value, returns a text");
        Field(std::move(name), member, flags);
        FieldInfo& f = fields.back();
        f.load = [member, check, inner = std::move(f.load)](void* owner, const nlohmann::json& j,
                                                            LoadContext& ctx) {
            inner(owner, j, ctx);
            std::string problem = check(static_cast<const T*>(owner)->*member);
            if (!problem.empty()) ctx.Fail(problem);
        };
        return *this;
    }

    // Fields of a base class that is described on its own.
    template <class Base>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        TypeInfo baseInfo;
        TypeBuilder<Base> base(baseInfo);
        Base::Describe(base);
        // What the base declares about its place in a scene holds for the derived type too.
        if (info) {
            info->onePerScene = info->onePerScene || baseInfo.onePerScene;
            info->onePerObject = info->onePerObject || baseInfo.onePerObject;
            for (const Requirement& r : baseInfo.requirements) info->requirements.push_back(r);
        }
        std::vector<FieldInfo>& baseFields = baseInfo.fields;
        for (auto& f : baseFields) {
            FieldInfo g = f;
            // Base members are reached through a Base pointer: convert before handing it on.
            g.load = [inner = f.load](void* owner, const nlohmann::json& j, LoadContext& ctx) {
                inner(static_cast<Base*>(static_cast<T*>(owner)), j, ctx);
            };
            g.copy = [inner = f.copy](const void* src, void* dst, const ObjectMap& map) {
                inner(static_cast<const Base*>(static_cast<const T*>(src)),
                      static_cast<Base*>(static_cast<T*>(dst)), map);
            };
            fields.push_back(std::move(g));
        }
        return *this;
    }

    // An operation a control in the scene may call (a button's click).
    template <class Owner>
    TypeBuilder& Operation(std::string name, void (Owner::*fn)()) {
        AddOperation(std::move(name), "",
                     [fn](Component& c, const nlohmann::json&) { (static_cast<T&>(c).*fn)(); });
        return *this;
    }
    template <class Owner, class Arg>
    TypeBuilder& Operation(std::string name, void (Owner::*fn)(Arg)) {
        using A = std::decay_t<Arg>;
        AddOperation(std::move(name), FieldTraits<A>::Name(), [fn](Component& c, const nlohmann::json& j) {
            A value{};
            struct Strict : LoadContext {
                GameObject* FindObject(std::string_view) override { return nullptr; }
                Prefab FindTemplate(std::string_view) override { return {}; }
                int LayerIndex(std::string_view) override { return -1; }
                [[noreturn]] void Fail(const std::string& message) override {
                    throw std::invalid_argument(message);
                }
            } strict;
            FieldTraits<A>::Load(value, j, strict);
            (static_cast<T&>(c).*fn)(value);
        });
        return *this;
    }

    // A static operation, bound in the scene through any object carrying this component.
    TypeBuilder& StaticOperation(std::string name, void (*fn)()) {
        AddOperation(std::move(name), "", [fn](Component&, const nlohmann::json&) { fn(); });
        return *this;
    }

private:
    void AddOperation(std::string name, std::string argumentType,
                      std::function<void(Component&, const nlohmann::json&)> call) {
        if (!operations) return;
        operations->push_back(OperationInfo{std::move(name), std::move(argumentType), std::move(call)});
    }

    std::vector<FieldInfo>& fields;
    std::vector<OperationInfo>* operations;
    TypeInfo* info;  // empty for a record type
};

template <class R>
const std::vector<FieldInfo>& RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        TypeBuilder<R> builder(f);
        R::Describe(builder);
        return f;
    }();
    return fields;
}

}  // namespace engine
