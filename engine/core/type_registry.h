#pragma once
// The field lists of component types. Every component type declares its scene fields and its
// bindable operations once, in a static Describe; the scene loader, template copies and error
// messages all read that one list.
//
//   void CashManager::Describe(engine::TypeBuilder<CashManager>& t) {
//       t.OnePerScene();
//       t.Field("totalCash", &CashManager::totalCash);
//       t.Field("cashText", &CashManager::cashText, engine::Required);
//   }
//
// A type may also declare how it sits in a scene, which the scene loader checks: OnePerScene
// (a manager), OnePerObject (a body, an agent) and Requires<C> (a component of type C, or
// derived from it, on the same object: a player needs its collider; Requires<C, Rule>(kind) asks
// more of it: a station needs a trigger collider). A field may carry a rule on its value:
//       t.Field("speed", &PlayerMovement::speed, engine::NoFlags, &engine::Positive<float>);
//   engine::TypeRegistry::Get().Register<CashManager>("CashManager");
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/frame_hook.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;
struct Prefab;

// Source object -> its copy, for the objects of a copied tree (game objects, transforms and
// components). References to anything outside the tree are kept as they are.
using ObjectMap = std::unordered_map<const Object*, Object*>;

// What a field loader may ask of the scene loader. Fail throws; the loader adds the file, the
// object path and the field to the message.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual GameObject* FindObject(std::string_view path) = 0;
    virtual Prefab FindTemplate(std::string_view name) = 0;
    virtual int LayerIndex(std::string_view name) = 0;  // -1 when unknown
    [[noreturn]] virtual void Fail(const std::string& message) = 0;
};

enum FieldFlags : unsigned { NoFlags = 0, Required = 1 };

struct FieldInfo {
    std::string name;
    std::string typeName;  // for messages: "float", "reference to StackingHandler"
    bool required = false;
    std::function<void(void* owner, const nlohmann::json& value, LoadContext& context)> load;
    std::function<void(const void* source, void* target, const ObjectMap& map)> copy;
};

struct OperationInfo {
    std::string name;
    std::string argumentType;  // empty when the operation takes nothing
    std::function<void(Component& target, const nlohmann::json& argument)> call;
};

// A component the type needs on its own object.
struct Requirement {
    std::type_index type;
    bool (*isMet)(const Component& component);  // true for a C or a type derived from it
    std::string kind;  // what more the component must be, for messages ("trigger"); may be empty
};

class TypeInfo {
public:
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;
    // The address field loaders and copiers work on: the component as its own type.
    void* (*fieldOwner)(Component&) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    bool onePerScene = false;
    bool onePerObject = false;
    FrameHooks frameHooks = kEveryFrameHook;  // the per-frame callbacks the type overrides
    std::vector<Requirement> requirements;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    void CopyFields(const Component& source, Component& target, const ObjectMap& map) const;
    void LoadField(const FieldInfo& field, Component& target, const nlohmann::json& value,
                   LoadContext& context) const;
};

template <class T>
class TypeBuilder;

// How a field value is read and copied: specialised per kind of value in field_traits.h.
template <class T, class = void>
struct FieldTraits;

class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T>
    TypeInfo& Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

private:
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

}  // namespace engine

#include "engine/core/type_builder.h"

namespace engine {

// The per-frame callbacks T or a base between it and Component overrides: a callback T inherits
// from Component unchanged names Component's, whose member pointer type says so.
template <class T>
constexpr FrameHooks FrameHooksOf() {
    using Inherited = void (Component::*)();
    FrameHooks hooks = 0;
    if (!std::is_same_v<decltype(&T::FixedUpdate), Inherited>)
        hooks |= static_cast<FrameHooks>(FrameHook::FixedUpdate);
    if (!std::is_same_v<decltype(&T::Update), Inherited>) hooks |= static_cast<FrameHooks>(FrameHook::Update);
    if (!std::is_same_v<decltype(&T::LateUpdate), Inherited>)
        hooks |= static_cast<FrameHooks>(FrameHook::LateUpdate);
    return hooks;
}

template <class T>
TypeInfo& TypeRegistry::Register(std::string name) {
    if (const TypeInfo* existing = Find(std::type_index(typeid(T)))) return const_cast<TypeInfo&>(*existing);
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = std::type_index(typeid(T));
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->fieldOwner = [](Component& c) -> void* { return static_cast<T*>(&c); };
    info->frameHooks = FrameHooksOf<T>();
    TypeBuilder<T> builder(*info);
    T::Describe(builder);
    return Add(std::move(info));
}

}  // namespace engine
