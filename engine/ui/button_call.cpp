#include "engine/ui/button_call.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {

const nlohmann::json& OperationArgument::Get() const {
    static const nlohmann::json none;
    return value ? *value : none;
}

void FieldTraits<OperationArgument>::Load(OperationArgument& out, const nlohmann::json& j, LoadContext&) {
    out.value = j.is_null() ? nullptr : std::make_shared<const nlohmann::json>(j);
}

void ButtonCall::Describe(TypeBuilder<ButtonCall>& t) {
    t.Field("target", &ButtonCall::target, Required);
    t.Field("component", &ButtonCall::component, Required);
    t.Field("operation", &ButtonCall::operation, Required);
    t.Field("argument", &ButtonCall::argument);
}

std::string ButtonCall::Resolve() {
    // Cleared first, so a failed resolve leaves nothing cached and the next Invoke tries again.
    typeInfo = nullptr;
    operationInfo = nullptr;
    const TypeInfo* type = TypeRegistry::Get().Find(component);
    if (!type) return "unknown component type \"" + component + "\"";
    const OperationInfo* op = type->FindOperation(operation);
    if (!op) {
        std::string offered;
        for (const OperationInfo& o : type->operations) offered += (offered.empty() ? "" : ", ") + o.name;
        return component + " has no operation \"" + operation + "\" (it has " +
               (offered.empty() ? std::string("none") : offered) + ")";
    }
    // Only the presence of the argument is checked here, not whether its value fits the type.
    if (op->argumentType.empty() && argument.IsSet())
        return component + "." + operation + " takes no argument";
    if (!op->argumentType.empty() && !argument.IsSet())
        return component + "." + operation + " needs an argument: " + op->argumentType;
    typeInfo = type;
    operationInfo = op;
    return {};
}

bool ButtonCall::Invoke(const GameObject& button, std::string_view callerKind) {
    auto fail = [&](const std::string& why) {
        Log::Error(std::string(callerKind) + " '" + button.Path() + "': cannot call " + component + "." +
                   operation + ": " + why);
        return false;
    };
    if (!operationInfo) {
        std::string error = Resolve();
        if (!error.empty()) return fail(error);
    }
    GameObject* object = target.Get();
    if (!object)
        return fail(target.Id() == ObjectId{} ? "no target object is set" : "the target object is gone");
    Component* receiver = nullptr;
    for (const auto& c : object->Components())
        if (c->Type() == typeInfo) {
            receiver = c.get();
            break;
        }
    if (!receiver) return fail("object '" + object->Path() + "' has no " + component);
    const OperationInfo& op = *operationInfo;
    const nlohmann::json& value = argument.Get();
    // An operation that throws (a bad argument, a switch rejecting a value) is logged with its
    // name and play goes on, as for the lifecycle callbacks.
    Scene::Invoke(*receiver, op.name.c_str(), [&] { op.call(*receiver, value); });
    return true;
}

void FieldTraits<ButtonCall>::Load(ButtonCall& out, const nlohmann::json& j, LoadContext& ctx) {
    LoadRecordFields(out, j, ctx);
    if (!out.target) ctx.Fail("\"target\" names no object");
    if (std::string error = out.Resolve(); !error.empty()) ctx.Fail(error);
}

void FieldTraits<ButtonCall>::Copy(ButtonCall& dst, const ButtonCall& src, const ObjectMap& map) {
    for (auto& f : RecordFields<ButtonCall>()) f.copy(&src, &dst, map);
    // The cached pointers are not described fields, so the loop above does not copy them.
    dst.typeInfo = src.typeInfo;
    dst.operationInfo = src.operationInfo;
}

}  // namespace engine
