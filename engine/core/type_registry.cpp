/*
 * Stores the type descriptions and looks them up by name or C++ type, and applies a type's field
 * list to a component. The registry owns the descriptions; the type index only points at them.
 */
#include "engine/core/type_registry.h"

#include "engine/core/component.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    // The pointer stays valid as the list grows, since each description has its own heap
    // allocation and only the owning pointers move.
    byType[ref.type] = &ref;
    types.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (auto& t : types)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (auto& t : types) all.push_back(t.get());
    return all;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (auto& o : operations)
        if (o.name == operationName) return &o;
    return nullptr;
}

void TypeInfo::CopyFields(const Component& source, Component& target, const ObjectMap& map) const {
    // The field functions cast these untyped addresses back to the described type, so both
    // components must be of that type. The const is dropped only because fieldOwner takes a
    // mutable reference.
    const void* from = fieldOwner(const_cast<Component&>(source));
    void* to = fieldOwner(target);
    for (auto& f : fields) f.copy(from, to, map);
}

void TypeInfo::LoadField(const FieldInfo& field, Component& target, const nlohmann::json& value,
                         LoadContext& context) const {
    field.load(fieldOwner(target), value, context);
}

}  // namespace engine
