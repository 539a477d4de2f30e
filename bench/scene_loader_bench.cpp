// Loading a scene file: parse, create every object and component, resolve the references.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/io/scene_loader.h"

namespace {

// Has fields of many kinds for the loader to fill: numbers, text, a vector, references to a
// transform, a component and objects, and a template. Describe ties each JSON key to its member,
// so the keys written by MakeScene must match these names.
class BenchStation : public engine::Component {
public:
    float workingDelay = 0;
    int32_t limit = 0;
    std::string title;
    glm::vec3 offset{0};
    engine::Ref<engine::Transform> spawnPoint;
    engine::Ref<BenchStation> next;
    engine::Prefab itemTemplate;
    std::vector<engine::Ref<engine::GameObject>> markers;
    static void Describe(engine::TypeBuilder<BenchStation>& t) {
        t.Field("workingDelay", &BenchStation::workingDelay);
        t.Field("limit", &BenchStation::limit);
        t.Field("title", &BenchStation::title);
        t.Field("offset", &BenchStation::offset);
        // The one field marked Required, so MakeScene gives every station a Spawn child to point
        // it at.
        t.Field("spawnPoint", &BenchStation::spawnPoint, engine::Required);
        t.Field("next", &BenchStation::next);
        t.Field("itemTemplate", &BenchStation::itemTemplate);
        t.Field("markers", &BenchStation::markers);
    }
};

// `rows` aisles of stations; each station has a spawn point child, refers to the station of
// the next aisle (a reference further down the file) and to a template.
std::string MakeScene(int rows, int stationsPerRow) {
    using nlohmann::json;
    json scene;
    scene["layers"] = {"Default", "Player", "Items"};
    // Each template is a root with one Mesh child, which makes two objects apiece.
    for (const char* name : {"Bread", "Tray", "Banknote"})
        scene["templates"][name] = {
            {"layer", "Items"},
            {"scale", 0.5},
            {"children", json::array({{{"name", "Mesh"}, {"position", {0, 0.1, 0}}}})}};
    json objects = json::array();
    for (int r = 0; r < rows; ++r) {
        json aisle = {{"name", "Aisle" + std::to_string(r)}, {"position", {r * 4.0, 0, 0}}};
        json children = json::array();
        for (int s = 0; s < stationsPerRow; ++s) {
            std::string name = "Station" + std::to_string(s);
            std::string self = "Aisle" + std::to_string(r) + "/" + name;
            // The modulo closes the ring: with 40 aisles, Aisle0 points ahead to Aisle1, while
            // Aisle39 points back to Aisle0.
            std::string next = "Aisle" + std::to_string((r + 1) % rows) + "/" + name;
            // The two strings under markers stay an array, because nlohmann turns a braced list
            // into an object only if every element is itself a pair starting with a string.
            json station = {{"type", "BenchStation"},
                            {"workingDelay", 1.5},
                            {"limit", 12},
                            {"title", "Bread machine"},
                            {"offset", {0, 0.25, 0}},
                            {"spawnPoint", self + "/Spawn"},
                            {"next", next},
                            {"itemTemplate", s % 2 ? "Bread" : "Tray"},
                            {"markers", {self + "/Spawn", self}}};
            // Lists of one element are spelled json::array, since plain braces around a single
            // json value may copy it instead of wrapping it, depending on the compiler.
            children.push_back({{"name", name},
                                {"tag", "Station"},
                                {"layer", "Items"},
                                {"position", {0, 0, s * 2.0}},
                                {"rotation", {0, 90, 0}},
                                {"components", json::array({station})},
                                {"children", json::array({{{"name", "Spawn"}, {"position", {0, 1, 0.5}}}})}});
        }
        aisle["children"] = std::move(children);
        objects.push_back(std::move(aisle));
    }
    scene["objects"] = std::move(objects);
    // The json type keeps its keys sorted, so in the text the objects come before the templates
    // they name.
    return scene.dump(2);
}

// Just over 2,000 objects: 40 aisles of 25 stations with a spawn point each, the aisles, and
// three templates of two objects (goal: 50 ms or less for 2,000).
void BM_SceneLoader2000Objects(benchmark::State& state) {
    // Must come before the load, under the name MakeScene writes as the type. The library may run
    // this function several times to settle the iteration count, so the registration is repeated.
    engine::TypeRegistry::Get().Register<BenchStation>("BenchStation");
    const std::string text = MakeScene(40, 25);
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass loads into a new, empty scene; building it is kept out of the time.
        auto scene = std::make_unique<engine::Scene>();
        state.ResumeTiming();
        engine::SceneLoader::LoadText(*scene, text, "bench.json");
        state.PauseTiming();
        objects = scene->ObjectCount();
        // Destroyed while the timer is paused. Left to the end of the loop body, the teardown of
        // some 2,000 objects would be timed as loading. The count has to be read before this.
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SceneLoader2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
