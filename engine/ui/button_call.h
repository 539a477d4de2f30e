#pragma once
// One binding of a button's click: an operation of a component on an object of the scene, by
// the names the component type declared in its field list (t.Operation("PurchaseUpgrade", ...)).
// In a scene file:
//
//   "onClick": [{"target": "Canvas/PlayerPanel/Row1", "component": "ItemUpgradeProfile",
//                "operation": "PurchaseUpgrade"}]
//
// "argument" is given when the operation takes one, in that value's scene form. Loading checks
// the type, the operation and the argument against the registry, so a typo fails at load with
// the file, object and field; a target that has gone or lacks the component is logged at the
// click.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/type_builder.h"

namespace engine {

// The value handed to a bound operation, kept as written until the call converts it. Copies
// share it: it never changes after loading.
struct OperationArgument {
    std::shared_ptr<const nlohmann::json> value;  // null: none
    bool IsSet() const { return value != nullptr; }
    const nlohmann::json& Get() const;  // a JSON null when none is set
};

template <>
struct FieldTraits<OperationArgument> {
    static std::string Name() { return "the operation's argument"; }
    static void Load(OperationArgument& out, const nlohmann::json& j, LoadContext&);
    static void Copy(OperationArgument& dst, const OperationArgument& src, const ObjectMap&) { dst = src; }
};

struct ButtonCall {
    Ref<GameObject> target;
    std::string component;  // registered type name
    std::string operation;
    OperationArgument argument;

    // Looks the type and operation up; returns what is wrong, or an empty text.
    std::string Resolve();
    // Calls the operation on the target's component. `button` names the caller in messages,
    // `callerKind` its kind. Returns false, after logging why, when the call could not be made.
    bool Invoke(const GameObject& button, std::string_view callerKind = "Button");

    static void Describe(TypeBuilder<ButtonCall>& t);

private:
    friend struct FieldTraits<ButtonCall>;
    const TypeInfo* typeInfo = nullptr;
    const OperationInfo* operationInfo = nullptr;
};

template <>
struct FieldTraits<ButtonCall> {
    static std::string Name() { return "an on-click call {target, component, operation, argument}"; }
    static void Load(ButtonCall& out, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(ButtonCall& dst, const ButtonCall& src, const ObjectMap& map);
};

}  // namespace engine
