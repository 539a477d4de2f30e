/*
 * Indexes scene objects by parent and name, then walks a path one name at a time, each step
 * looking up the next name under the object just found. Add must have run for the objects
 * concerned before Resolve can find them. Resolve separates three outcomes: an object, an error
 * text, or an empty result when nothing has that name.
 */
#include "engine/io/object_paths.h"

#include "engine/core/game_object.h"

namespace engine {

void ObjectPaths::Add(GameObject& object, const GameObject* parent, size_t position) {
    Entry& e = entries[Key{parent, object.Name()}];
    if (!e.first) {
        e.first = &object;
        e.firstPosition = position;
    } else if (e.secondPosition == 0) {
        // Position 0 means no duplicate, so positions must start at 1; a third namesake changes
        // nothing.
        e.secondPosition = position;
    }
}

ObjectPaths::Result ObjectPaths::Resolve(std::string_view path, GameObject* templateRoot) const {
    const std::string_view whole = path;
    auto quoted = [whole] {
        std::string q(1, '"');
        q.append(whole);
        q += '"';
        return q;
    };
    if (templateRoot) {
        if (path == ".") return {templateRoot, {}};
        if (path.starts_with("./")) path.remove_prefix(2);
    }
    if (path.empty()) return {nullptr, "empty object path"};
    // A null start matches the null parent under which roots were added.
    GameObject* cur = templateRoot;
    while (true) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        if (name.empty() || name == "." || name == "..")
            return {nullptr,
                    "malformed object path " + quoted() +
                        (templateRoot ? ": write names separated by '/', or \".\" for the template itself"
                                      : ": write names from the root, separated by '/'")};
        auto it = entries.find(Key{cur, name});
        if (it == entries.end()) return {};
        const Entry& e = it->second;
        // Checked at every step, so an ambiguous name in mid-path stops the walk too.
        if (e.secondPosition != 0) {
            std::string where = cur ? "children " + std::to_string(e.firstPosition) + " and " +
                                          std::to_string(e.secondPosition) + " of \"" + cur->Path() + "\""
                                    : "root objects " + std::to_string(e.firstPosition) + " and " +
                                          std::to_string(e.secondPosition);
            return {nullptr, "object path " + quoted() + " is ambiguous: two objects at \"" +
                                 e.first->Path() + "\" (" + where + ")"};
        }
        cur = e.first;
        if (slash == std::string_view::npos) return {cur, {}};
        path.remove_prefix(slash + 1);
    }
}

}  // namespace engine
