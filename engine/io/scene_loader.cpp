#include "engine/io/scene_loader.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <system_error>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"  // with the field traits, in the order they need
#include "engine/io/json_reader.h"
#include "engine/io/object_paths.h"

namespace engine {

namespace {

using nlohmann::json;

// Deeper trees than this are a broken file, not a shop; the limit keeps recursion bounded.
constexpr size_t kMaxDepth = 100;

// Also tells Parse whether a key refused in an included file would have been valid in a scene
// file, which gets its own message.
constexpr std::string_view kSceneKeys[] = {"layers", "include", "templates", "objects"};
constexpr std::string_view kIncludeKeys[] = {"include", "templates"};
constexpr std::string_view kObjectKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                            "rotation", "scale", "components", "children"};

// The parsed tree must stay unmodified and in place during the load, since queued components keep
// pointers to nodes inside root.
struct SourceFile {
    std::string label;
    std::filesystem::path folder;
    json root;
};

// Levenshtein distance with a single row: before round i, row[j] holds the distance between the
// first i-1 characters of a and the first j of b. "yOfset" against "yOffset" gives 1, one
// insertion.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the upper-left value of the previous round, which row[j] would otherwise have
        // overwritten by the time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean "yOffset"?)" for a near miss, else empty.
template <class Names>
std::string DidYouMean(std::string_view name, const Names& candidates) {
    std::string_view best;
    // One more than the largest distance accepted: a 6-letter name allows 2 edits and a 12-letter
    // name allows 4. The limit shrinks with each better match, and on a tie the earlier candidate
    // stays.
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (std::string_view c : candidates) {
        // The distance is at least the difference in length: skip hopeless names, and a
        // runaway key (a lost quote swallowing the file) costs nothing.
        if (name.size() >= c.size() + bestDistance || c.size() >= name.size() + bestDistance) continue;
        size_t d = EditDistance(name, c);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + std::string(best) + "\"?)";
}

template <class Names>
bool Contains(const Names& names, std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// At most nine digits, so std::stoul cannot overflow on a token that passes. An object key made of
// digits passes too, so callers also check what comes before it.
bool IsIndex(const std::string& token) {
    return !token.empty() && token.size() < 10 &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One load: reads the files, creates every object and component (pass 1), then loads the
// fields (pass 2), so a reference may name an object further down the file.
class Loading final : public LoadContext {
public:
    // Holds the state of a single load; the entry points at the end make a new one for each call.
    explicit Loading(Scene& scene) : scene(scene) {}

    void Run(std::string_view text, const std::string& label) {
        {
            Scene::BuildScope build(scene);
            try {
                ReadFiles(text, label);
                ReadLayers();
                CreateTemplates();
                CreateObjects();
                CheckDeclarations();
                LoadFields();
                CheckRuledRequirements();
            } catch (const SceneError&) {
                Rollback();
                throw;
            } catch (const std::exception& e) {
                // A field type of another folder that throws on its own: same message shape.
                std::string message = Where() + ": " + e.what();
                Rollback();
                throw SceneError(message);
            }
        }
        scene.NotifyLoaded();
    }

    // The starting point comes from the current site: inside a template the path is relative to
    // that template, otherwise it starts at the file's roots. Null means nothing was found; an
    // ambiguous or malformed path throws instead.
    GameObject* FindObject(std::string_view path) override {
        ObjectPaths::Result r = paths.Resolve(path, site.templateRoot);
        if (!r.error.empty()) Fail(r.error);
        return r.object;
    }

    // Asks the scene rather than the files, so a name can also match a template that was there
    // before this load.
    Prefab FindTemplate(std::string_view name) override { return scene.FindTemplate(name); }

    int LayerIndex(std::string_view name) override {
        // Empty entries in the list stand for unnamed layers, so an empty name must not match one
        // of them.
        if (name.empty()) return -1;
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i] == name) return static_cast<int>(i);
        return -1;
    }

    // Prefixes the message with the current site, so a stale site would blame the wrong place.
    [[noreturn]] void Fail(const std::string& message) override {
        throw SceneError(Where() + ": " + message);
    }

private:
    // Where the loader is, for messages.
    struct Site {
        // Reset with Site{} when moving to another place, so that no part of the previous one
        // leaks into a message.
        const SourceFile* file = nullptr;
        GameObject* templateRoot = nullptr;
        const GameObject* object = nullptr;
        // Before the object exists: the template it roots, or its parent (nullptr for a root of
        // the file) and its place among the siblings, counted from 1.
        const std::string* newTemplate = nullptr;
        const GameObject* newParent = nullptr;
        size_t newPosition = 0;
        // Set once the type is known; until then componentEntry identifies the component, and 0
        // there means none.
        const TypeInfo* component = nullptr;
        size_t componentEntry = 0;  // before the type is known: its place in "components"
        std::string field;
    };

    // A component that is attached but whose fields are not loaded yet. Its raw pointers rely on
    // the files staying in memory and on the objects living until the load ends or is rolled back.
    struct PendingComponent {
        const SourceFile* file;
        GameObject* templateRoot;
        GameObject* object;
        Component* component;
        const TypeInfo* type;
        const json* fields;
    };

    // Errors from here on name this component's file, object and type.
    void EnterSite(const PendingComponent& p) {
        site = Site{};
        site.file = p.file;
        site.templateRoot = p.templateRoot;
        site.object = p.object;
        site.component = p.type;
    }

    std::string Where() const {
        std::string w = site.file ? site.file->label : std::string("scene");
        // The first part follows the file label after a colon, later parts follow a comma; sep
        // therefore also shows whether anything has been written yet.
        std::string sep = ": ";
        if (site.templateRoot) {
            w += sep + "template " + Quoted(site.templateRoot->Name());
            sep = ", ";
        }
        // A template's root is already named by the template part, so only its descendants get an
        // object part as well.
        if (site.object && site.object != site.templateRoot) {
            w += sep + "object " + Quoted(site.object->Path());
            sep = ", ";
        } else if (!site.object && site.newTemplate) {
            w += sep + "template " + Quoted(*site.newTemplate);
            sep = ", ";
        } else if (!site.object && site.newPosition) {
            // Used while the object has no usable name yet, as in "child 2 of "Shop"" or "root
            // object 3".
            w += sep + (site.newParent ? "child " + std::to_string(site.newPosition) + " of " +
                                             Quoted(site.newParent->Path())
                                       : "root object " + std::to_string(site.newPosition));
            sep = ", ";
        }
        if (site.component || site.componentEntry) {
            w += sep + "component " +
                 (site.component ? site.component->name : std::to_string(site.componentEntry));
            sep = ", ";
        }
        // A field directly under the file label stands alone, as in shop.json: "layers". After an
        // object or component it is introduced by the word field.
        if (!site.field.empty())
            w += sep + (sep == ": " ? Quoted(site.field) : "field " + Quoted(site.field));
        return w;
    }

    // Newest first, so objects go before the templates that were created ahead of them. The
    // pending list is emptied as well, since its pointers refer to destroyed objects.
    void Rollback() {
        for (auto it = created.rbegin(); it != created.rend(); ++it) scene.DestroyImmediate(**it);
        created.clear();
        pending.clear();
    }

    // --- Files -------------------------------------------------------------------------------

    static std::filesystem::path Identity(const std::filesystem::path& path) {
        std::error_code ec;
        // Gives different spellings of one file the same identity, which both the cycle check and
        // the read-once check compare. The error code keeps a file system problem from throwing
        // here; the purely textual form is used then.
        std::filesystem::path id = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
        return ec ? path.lexically_normal() : id;
    }

    void ReadFiles(std::string_view text, const std::string& label) {
        // The label doubles as the path, and its folder is where relative includes are looked up.
        std::filesystem::path path(label);
        sceneFile = &Parse(text, label, path.parent_path(), kSceneKeys);
        // The chain starts with the scene file itself, so an include that leads back to it counts
        // as a cycle.
        std::vector<std::filesystem::path> chain{Identity(path)};
        std::vector<std::string> chainLabels{label};
        ReadIncludes(*sceneFile, chain, chainLabels);
        order.push_back(sceneFile);
    }

    template <class Keys>
    const SourceFile& Parse(std::string_view text, const std::string& label,
                            const std::filesystem::path& folder, const Keys& allowed) {
        // Kept from the start: messages point at it while it is checked.
        SourceFile& file = *files.emplace_back(std::make_unique<SourceFile>());
        file.label = label;
        file.folder = folder;
        JsonDocument doc = ReadJson(text, label);
        file.root = std::move(doc.root);
        // Errors from here on belong to this file, not to the one that included it.
        site = Site{};
        site.file = &file;
        // Comes before the shape and key checks, so a repeated key is what gets reported even if
        // the file has other mistakes.
        if (doc.duplicate) ReportDuplicate(file, *doc.duplicate);
        if (!file.root.is_object())
            Fail("expected a JSON object with \"objects\" and \"templates\", got " + JsonKind(file.root));
        for (auto& [key, value] : file.root.items()) {
            if (Contains(allowed, key)) continue;
            site.field = key;
            // Reached only for included files, because a scene file allows all of these keys;
            // "layers" in an included file ends up here.
            if (Contains(kSceneKeys, key)) Fail("an included file holds only \"templates\" and \"include\"");
            Fail("unknown key" + DidYouMean(key, allowed));
        }
        return file;
    }

    void ReadIncludes(const SourceFile& file, std::vector<std::filesystem::path>& chain,
                      std::vector<std::string>& chainLabels) {
        auto list = file.root.find("include");
        // The "include" key is optional, and a file without it ends the recursion.
        if (list == file.root.end()) return;
        site = Site{};
        site.file = &file;
        site.field = "include";
        if (!list->is_array()) Fail("expected a list of file names, got " + JsonKind(*list));
        for (const json& entry : *list) {
            // Set again on each turn, because parsing the previous entry and its own includes
            // moved the site to other files.
            site = Site{};
            site.file = &file;
            site.field = "include";
            if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
                Fail("expected a file name, got " + JsonKind(entry));
            const std::string& name = entry.get_ref<const std::string&>();
            // Relative to the folder of the including file, not to that of the scene file. An
            // absolute name replaces the folder, as the path operator does.
            std::filesystem::path path = file.folder / name;
            std::filesystem::path id = Identity(path);
            std::string label = path.lexically_normal().string();
            // Must come before the already-read test: a file on the chain may also be in that set,
            // and a cycle would then be skipped without a message.
            if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
                std::string cycle;
                for (auto& l : chainLabels) cycle += l + " -> ";
                Fail("the files include each other: " + cycle + label);
            }
            // If two files both include a third, it is read once and its templates are created
            // once; a second creation would be refused as a duplicate name.
            if (!included.insert(id).second) continue;  // already read through another file
            std::string text;
            try {
                text = ReadTextFile(path);
            } catch (const SceneError& e) {
                // Thrown again through Fail so that the message also names the including file,
                // where the mistake usually is.
                Fail("cannot read the included file " + Quoted(name) + ": " + e.what());
            }
            const SourceFile& inc = Parse(text, label, path.parent_path(), kIncludeKeys);
            chain.push_back(id);
            chainLabels.push_back(label);
            ReadIncludes(inc, chain, chainLabels);
            chain.pop_back();
            chainLabels.pop_back();
            // Added after its own includes: if the scene includes A and A includes B, the order is
            // B, A, scene.
            order.push_back(&inc);
        }
    }

    // Turns the keys leading to a duplicate into the usual "object ..., component ..." words.
    [[noreturn]] void ReportDuplicate(const SourceFile& file, const JsonDocument::DuplicateKey& d) {
        const auto& t = d.where;
        // An empty trail means the key is repeated at the top level of the file, where the site
        // set by Parse is enough.
        if (t.empty()) {
            site.field = d.key;
            Fail("the key appears twice");
        }
        // Here the repeated key is itself a template name, so the message can say so directly.
        if (t.size() == 1 && t[0] == "templates") Fail("template " + Quoted(d.key) + " is defined twice");
        std::string objectPath, templateName, componentType;
        const json* node = nullptr;
        size_t i = 0;
        // Follows one list step and gives nullptr if the tree does not have the expected shape.
        // This is needed because duplicates are reported before the objects have been validated.
        auto child = [](const json* parent, const char* list, const std::string& index) -> const json* {
            if (!parent || !parent->is_object() || !IsIndex(index)) return nullptr;
            auto it = parent->find(list);
            size_t n = std::stoul(index);
            return it != parent->end() && it->is_array() && n < it->size() ? &(*it)[n] : nullptr;
        };
        // An object without a text name is shown by its place counted from 1, so index "2" becomes
        // "#3". The index must have passed IsIndex.
        auto nameOf = [](const json* o, const std::string& index) {
            if (o && o->is_object())
                if (auto n = o->find("name"); n != o->end() && n->is_string()) return n->get<std::string>();
            return "#" + std::to_string(std::stoul(index) + 1);
        };
        if (t.size() >= 2 && t[0] == "templates") {
            templateName = objectPath = t[1];
            auto it = file.root.find("templates");
            if (it != file.root.end() && it->is_object() && it->contains(t[1])) node = &(*it)[t[1]];
            i = 2;
        } else if (t.size() >= 2 && t[0] == "objects" && IsIndex(t[1])) {
            node = child(&file.root, "objects", t[1]);
            objectPath = nameOf(node, t[1]);
            i = 2;
        }
        // For the trail objects, 0, children, 2 this builds "Shop/Counter" from the two names. It
        // stops at the first step that does not fit, and the remaining keys are left for the field
        // part.
        while (node && i + 1 < t.size() && t[i] == "children" && IsIndex(t[i + 1])) {
            node = child(node, "children", t[i + 1]);
            objectPath += "/" + nameOf(node, t[i + 1]);
            i += 2;
        }
        if (node && i + 1 < t.size() && t[i] == "components" && IsIndex(t[i + 1])) {
            const json* c = child(node, "components", t[i + 1]);
            if (c && c->is_object())
                if (auto type = c->find("type"); type != c->end() && type->is_string())
                    componentType = type->get<std::string>();
            // A component without a readable type is shown by its number, counted from 1.
            if (componentType.empty()) componentType = "#" + std::to_string(std::stoul(t[i + 1]) + 1);
            i += 2;
        }
        std::string where = file.label;
        if (!templateName.empty()) where += ": template " + Quoted(templateName);
        // For a template's root both names are equal, and the template part alone says enough.
        if (!objectPath.empty() && objectPath != templateName)
            where += (templateName.empty() ? ": object " : ", object ") + Quoted(objectPath);
        if (!componentType.empty()) where += ", component " + componentType;
        std::string rest;
        // Joins what was not consumed above: items, 0, price becomes "items[0].price".
        for (; i < t.size(); ++i) rest += IsIndex(t[i]) ? "[" + t[i] + "]" : (rest.empty() ? "" : ".") + t[i];
        if (!rest.empty())
            where += (where == file.label ? ": " : ", ") + std::string("field ") + Quoted(rest);
        // Thrown directly, not through Fail, because the place was put together here and the site
        // knows only the file.
        throw SceneError(where + ": the key " + Quoted(d.key) + " appears twice");
    }

    // Fills the list that ReadLayer looks names up in, so it has to run before templates and
    // objects are created. Without a "layers" key the list stays empty and only layer numbers can
    // be used.
    void ReadLayers() {
        const SourceFile& file = *sceneFile;
        auto list = file.root.find("layers");
        if (list == file.root.end()) return;
        site = Site{};
        site.file = &file;
        site.field = "layers";
        if (!list->is_array()) Fail("expected a list of layer names, got " + JsonKind(*list));
        // Matches the range 0 to 31 that ReadLayer accepts for numbers.
        if (list->size() > 32) Fail("at most 32 layers, got " + std::to_string(list->size()));
        for (const json& entry : *list) {
            if (!entry.is_string()) Fail("expected layer names, got " + JsonKind(entry));
            // LayerIndex sees only the entries added so far, which makes it a test for an earlier
            // use of the same name.
            const std::string& name = entry.get_ref<const std::string&>();
            // An empty name leaves that layer number unnamed.
            if (!name.empty() && LayerIndex(name) >= 0) Fail("the layer " + Quoted(name) + " is named twice");
            layers.push_back(name);
        }
    }

    // --- Pass 1: objects and components ------------------------------------------------------

    void CreateTemplates() {
        // Names defined by this load, with the file of each, so that a clash can name the other
        // file. The views point at keys of the parsed files, which are not modified.
        std::vector<std::pair<std::string_view, const SourceFile*>> madeHere;
        // Included files come first, so when a name is defined twice the error is placed in the
        // including file, as the later one.
        for (const SourceFile* file : order) {
            auto list = file->root.find("templates");
            if (list == file->root.end()) continue;
            site = Site{};
            site.file = file;
            site.field = "templates";
            if (!list->is_object()) Fail("expected an object of named templates, got " + JsonKind(*list));
            for (auto& [name, value] : list->items()) {
                site = Site{};
                site.file = file;
                site.newTemplate = &name;
                CheckName(name);
                for (auto& [other, otherFile] : madeHere)
                    if (other == name) Fail("the template is also defined in " + otherFile->label);
                // Tested after the list above, so a clash within the files gets the message that
                // names the other file.
                if (scene.FindTemplate(name)) Fail("a template of this name is already in the scene");
                madeHere.emplace_back(name, file);
                CreateObject(*file, value, nullptr, nullptr, 0, &name, 0);
            }
        }
    }

    void CreateObjects() {
        const SourceFile& file = *sceneFile;
        auto list = file.root.find("objects");
        if (list == file.root.end()) return;
        site = Site{};
        site.file = &file;
        site.field = "objects";
        if (!list->is_array()) Fail("expected a list of objects, got " + JsonKind(*list));
        size_t position = 0;
        // Positions count from 1 because 0 means no position, both in the site and in the
        // duplicate check of the path index.
        for (const json& o : *list) CreateObject(file, o, nullptr, nullptr, ++position, nullptr, 0);
    }

    // Object paths split at '/' and refuse empty, "." and ".." segments, so an object with such a
    // name could not be reached by a path.
    void CheckName(std::string_view name) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
            Fail("names must not be empty, \".\" or \"..\", nor contain '/': " + Quoted(name));
    }

    glm::vec3 ReadVector(const json& value) {
        glm::vec3 v;
        // Passing the loader as context lets a bad value be reported through Fail, with the field
        // the caller has put in the site.
        FieldTraits<glm::vec3>::Load(v, value, *this);
        return v;
    }

    // `templateName` is set for the root of a template. `position` counts from 1 among the
    // object's siblings.
    GameObject& CreateObject(const SourceFile& file, const json& j, GameObject* parent,
                             GameObject* templateRoot, size_t position, const std::string* templateName,
                             size_t depth) {
        // Until the object exists, the site describes it by template name or by parent and
        // position. It switches to the object itself right after creation.
        site = Site{};
        site.file = &file;
        site.templateRoot = templateRoot;
        site.newTemplate = templateName;
        site.newParent = parent;
        site.newPosition = position;
        if (!j.is_object()) Fail("expected an object, got " + JsonKind(j));
        // Roots have depth 0 and each child list adds 1, so depth 100 is still accepted and 101 is
        // refused.
        if (depth > kMaxDepth) Fail("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        auto nameField = j.find("name");
        if (templateName && nameField != j.end()) {
            site.field = "name";
            Fail("a template is named by its key in \"templates\"; leave out \"name\"");
        }
        if (!templateName) {
            site.field = "name";
            if (nameField == j.end()) Fail("every object needs a name");
            if (!nameField->is_string()) Fail("expected a text, got " + JsonKind(*nameField));
            CheckName(nameField->get_ref<const std::string&>());
        }

        // For a plain object the checks above have shown that the name field exists and holds
        // valid text, so reading it here cannot fail on its type.
        GameObject& o = templateName ? scene.CreateTemplate(*templateName)
                                     : scene.CreateObject(nameField->get<std::string>(),
                                                          parent ? &parent->transform() : nullptr);
        // Recorded at once, so a failure in the lines below still removes this object. Children
        // are left out, as they hang below a recorded root.
        if (!parent) created.push_back(&o);
        // A template root is its own starting point, written "." in paths, and is not put in the
        // index. Its children are, with the root as their parent.
        if (templateName)
            templateRoot = &o;
        else
            paths.Add(o, parent, position);
        site.newTemplate = nullptr;
        site.newPosition = 0;
        site.object = &o;
        site.templateRoot = templateRoot;

        for (auto& [key, value] : j.items()) {
            site.field = key;
            // "name", "components" and "children" pass this test without a branch below, because
            // they are handled before or after the loop.
            if (!Contains(kObjectKeys, key)) Fail("unknown key" + DidYouMean(key, kObjectKeys));
            if (key == "tag") {
                std::string tag;
                FieldTraits<std::string>::Load(tag, value, *this);
                o.SetTag(std::move(tag));
            } else if (key == "layer") {
                o.SetLayer(ReadLayer(value));
            } else if (key == "active") {
                bool active = true;
                FieldTraits<bool>::Load(active, value, *this);
                o.SetActive(active);
            } else if (key == "position") {
                o.transform().SetLocalPosition(ReadVector(value));
            } else if (key == "rotation") {
                // The file gives Euler angles in degrees, which are converted before they are
                // stored.
                o.transform().SetLocalRotation(EulerDegrees(ReadVector(value)));
            } else if (key == "scale") {
                // A single number scales all three axes alike: 2 becomes (2, 2, 2).
                if (value.is_number()) {
                    float s = 1;
                    FieldTraits<float>::Load(s, value, *this);
                    o.transform().SetLocalScale(glm::vec3(s));
                } else {
                    // Tested here so that the message mentions both accepted forms; the vector
                    // reader could not know about the single number.
                    if (!value.is_array())
                        Fail("expected a number or a list of 3 numbers, got " + JsonKind(value));
                    o.transform().SetLocalScale(ReadVector(value));
                }
            }
        }

        // Components before children: scene order follows the file.
        if (auto list = j.find("components"); list != j.end()) {
            site.field = "components";
            if (!list->is_array()) Fail("expected a list of components, got " + JsonKind(*list));
            size_t index = 0;
            for (const json& c : *list) AddComponent(file, o, templateRoot, c, ++index);
        }
        if (auto list = j.find("children"); list != j.end()) {
            // Clears what the component loop left in the site, so that a bad "children" value is
            // not blamed on a component field.
            site = Site{};
            site.file = &file;
            site.templateRoot = templateRoot;
            site.object = &o;
            site.field = "children";
            if (!list->is_array()) Fail("expected a list of objects, got " + JsonKind(*list));
            size_t index = 0;
            for (const json& child : *list)
                CreateObject(file, child, &o, templateRoot, ++index, nullptr, depth + 1);
        }
        return o;
    }

    // A number is used as it is, even if the list gives that layer no name. A name must be in the
    // list. A value such as 2.0 is not an integer to the JSON library and is refused.
    int ReadLayer(const json& value) {
        if (value.is_number_integer()) {
            int32_t layer = 0;
            FieldTraits<int32_t>::Load(layer, value, *this);
            if (layer < 0 || layer > 31) Fail("layer numbers run from 0 to 31, got " + std::to_string(layer));
            return layer;
        }
        if (!value.is_string()) Fail("expected a layer name or number, got " + JsonKind(value));
        const std::string& name = value.get_ref<const std::string&>();
        int layer = LayerIndex(name);
        if (layer < 0) {
            // Without a list there is nothing to suggest, so the message points at the missing
            // list instead.
            if (layers.empty())
                Fail("unknown layer " + Quoted(name) + ": the scene file has no \"layers\" list");
            std::vector<std::string_view> named(layers.begin(), layers.end());
            Fail("unknown layer " + Quoted(name) + DidYouMean(name, named));
        }
        return layer;
    }

    // Creates and attaches one component but reads only "type" and "enabled". The other keys wait
    // for LoadFields, because they may refer to objects that do not exist yet.
    void AddComponent(const SourceFile& file, GameObject& o, GameObject* templateRoot, const json& c,
                      size_t index) {
        site.component = nullptr;
        site.componentEntry = index;
        site.field.clear();
        if (!c.is_object()) Fail("expected an object with a \"type\", got " + JsonKind(c));
        auto typeName = c.find("type");
        if (typeName == c.end()) Fail("missing \"type\"");
        site.field = "type";
        if (!typeName->is_string()) Fail("expected a component type name, got " + JsonKind(*typeName));
        const std::string& name = typeName->get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::Get().Find(name);
        if (!type) {
            std::vector<std::string_view> known;
            for (const TypeInfo* t : TypeRegistry::Get().All()) known.push_back(t->name);
            Fail("unknown component type " + Quoted(name) + DidYouMean(name, known));
        }
        // From here on messages use the type name instead of the entry number.
        site.component = type;
        site.componentEntry = 0;
        site.field.clear();
        bool enabled = true;
        if (auto e = c.find("enabled"); e != c.end()) {
            site.field = "enabled";
            FieldTraits<bool>::Load(enabled, *e, *this);
        }
        std::unique_ptr<Component> made = type->create();
        // Set before attaching, so the component already has its final enabled state when the
        // object receives it.
        made->SetEnabled(enabled);
        Component& attached = o.Attach(std::move(made));
        // Ownership has moved to the object; the queue keeps plain pointers to the component and
        // to its JSON entry.
        pending.push_back(PendingComponent{&file, templateRoot, &o, &attached, type, &c});
        site.component = nullptr;
    }

    // --- What the types declare about their place in a scene ----------------------------------

    static std::string TypeNameOf(std::type_index type) {
        // A required type may have no registry entry; the language's own type name is the
        // fallback.
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        return info ? info->name : type.name();
    }

    void CheckRequirement(const PendingComponent& p, const Requirement& need) {
        bool met = false;
        for (const auto& c : p.object->Components()) met = met || (c && need.isMet(*c));
        if (!met)
            Fail(p.type->name + " needs a " + (need.kind.empty() ? "" : need.kind + " ") +
                 TypeNameOf(need.type) + " on its own object, and " + Quoted(p.object->Path()) + " has none");
    }

    // Requirements on what a component is (a collider that is a trigger) read its fields.
    void CheckRuledRequirements() {
        for (const PendingComponent& p : pending) {
            EnterSite(p);
            for (const Requirement& need : p.type->requirements)
                if (!need.kind.empty()) CheckRequirement(p, need);
        }
    }

    // A scene that loads without a word but plays broken (two wallets, a player without its
    // collider walking through walls) is refused here, naming the object.
    void CheckDeclarations() {
        // The one-per-scene components already in the scene, before this file.
        std::unordered_map<const TypeInfo*, const GameObject*> firstInScene;
        std::set<const GameObject*> madeHere;
        for (const PendingComponent& p : pending) madeHere.insert(p.object);
        for (GameObject* root : scene.Roots())
            if (!root->IsTemplate() && !madeHere.contains(root)) NoteOnePerScene(*root, firstInScene);

        for (const PendingComponent& p : pending) {
            EnterSite(p);
            const TypeInfo& type = *p.type;
            if (type.onePerObject && IsLaterOfItsType(p))
                Fail("a second " + type.name + " on this object; an object holds one");
            for (const Requirement& need : type.requirements)
                if (need.kind.empty()) CheckRequirement(p, need);
            if (type.onePerScene && !p.templateRoot) {
                auto [first, isNew] = firstInScene.emplace(&type, p.object);
                if (!isNew)
                    Fail("a second " + type.name + " in the scene (the first is on " +
                         Quoted(first->second->Path()) + "); a scene holds one");
            }
        }
    }

    // True when another component of p's type comes before it on its object.
    static bool IsLaterOfItsType(const PendingComponent& p) {
        for (const auto& c : p.object->Components()) {
            if (c.get() == p.component) return false;
            if (!c) continue;
            const Component& other = *c;
            if (std::type_index(typeid(other)) == p.type->type) return true;
        }
        return false;
    }

    static void NoteOnePerScene(const GameObject& object,
                                std::unordered_map<const TypeInfo*, const GameObject*>& firstInScene) {
        for (const auto& c : object.Components()) {
            if (!c) continue;
            const Component& component = *c;
            const TypeInfo* type = TypeRegistry::Get().Find(std::type_index(typeid(component)));
            if (type && type->onePerScene) firstInScene.emplace(type, &object);
        }
        for (const Transform* child : object.transform().Children())
            NoteOnePerScene(child->gameObject(), firstInScene);
    }

    // --- Pass 2: fields ----------------------------------------------------------------------

    void LoadFields() {
        for (const PendingComponent& p : pending) {
            EnterSite(p);
            for (auto& [key, value] : p.fields->items()) {
                if (key == "type" || key == "enabled") continue;
                site.field = key;
                const FieldInfo* field = p.type->FindField(key);
                if (!field) Fail(UnknownField(*p.type, key));
                if (field->required && value.is_null()) Fail(MissingRequired(*field));
                p.type->LoadField(*field, *p.component, value, *this);
            }
            for (const FieldInfo& field : p.type->fields)
                if (field.required && !p.fields->contains(field.name)) {
                    site.field = field.name;
                    Fail(MissingRequired(field));
                }
        }
    }

    static std::string UnknownField(const TypeInfo& type, const std::string& key) {
        std::vector<std::string_view> names;
        for (const FieldInfo& f : type.fields) names.push_back(f.name);
        std::string hint = DidYouMean(key, names);
        // With no near miss, all fields of the type are listed instead, or the message says that
        // it has none.
        if (hint.empty()) {
            hint =
                names.empty() ? " (" + type.name + " has no scene fields)" : " (fields of " + type.name + ":";
            for (size_t i = 0; i < names.size(); ++i) hint += (i ? ", " : " ") + std::string(names[i]);
            if (!names.empty()) hint += ")";
        }
        return "unknown field" + hint;
    }

    // Shared by the null case and the absent case, so both give the same message.
    static std::string MissingRequired(const FieldInfo& field) {
        return "this field is required: expected " + field.typeName;
    }

    Scene& scene;
    // Held by pointer so that a SourceFile keeps its address while the list grows during nested
    // includes.
    std::vector<std::unique_ptr<SourceFile>> files;
    std::vector<const SourceFile*> order;  // included files before the files that include them
    const SourceFile* sceneFile = nullptr;
    // Holds identities of included files only; the scene file is caught by the include chain
    // instead.
    std::set<std::filesystem::path> included;
    // The index in this list is the layer number, so unnamed layers keep their empty entry.
    std::vector<std::string> layers;
    std::vector<GameObject*> created;  // roots of the file and templates, for a rollback
    std::vector<PendingComponent> pending;
    // Filled while objects are created and read while fields are loaded.
    ObjectPaths paths;
    Site site;
};

}  // namespace

void SceneLoader::LoadFile(Scene& scene, const std::filesystem::path& path) {
    // Read before the load begins, so an unreadable file throws without anything having been
    // created in the scene.
    std::string text = ReadTextFile(path);
    Loading(scene).Run(text, path.string());
}

// The label is also used as a path: "levels/shop.json" makes includes resolve in "levels", even
// though the text itself came from memory.
void SceneLoader::LoadText(Scene& scene, std::string_view json, std::string_view fileLabel) {
    Loading(scene).Run(json, std::string(fileLabel));
}

}  // namespace engine
