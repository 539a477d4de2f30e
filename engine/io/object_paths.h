#pragma once
// Finds the objects of a scene file by slash-separated paths of names. Names need be unique
// among siblings only where a path runs through them: such a path is reported as ambiguous,
// never resolved to one of the two by chance.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class GameObject;

class ObjectPaths {
public:
    // `parent` is nullptr for a root of the file and the template root for a template's top
    // children; `position` counts siblings from 1, for messages.
    void Add(GameObject& object, const GameObject* parent, size_t position);

    struct Result {
        GameObject* object = nullptr;  // nullptr and no error: nothing at that path
        std::string error;
    };
    // From the file's roots when `templateRoot` is nullptr; else inside that template, where "."
    // is the template root and "Tray/Clean" (or "./Tray/Clean") a descendant.
    Result Resolve(std::string_view path, GameObject* templateRoot) const;

private:
    struct Key {
        const GameObject* parent;
        std::string_view name;  // the object's own name, which outlives the index
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.name) ^
                   (std::hash<const void*>()(k.parent) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct Entry {
        GameObject* first = nullptr;
        size_t firstPosition = 0;
        size_t secondPosition = 0;  // 0: the name is unique among these siblings
    };
    std::unordered_map<Key, Entry, KeyHash> entries;
};

}  // namespace engine
