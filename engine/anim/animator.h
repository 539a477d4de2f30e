#pragma once
// Parameters of a character's animation controller. Parameters are addressed by the hash of
// their name (StringToHash), computed once by the caller and kept in a static. Ids that no
// declared parameter has are still accepted: the controller's parameter list is optional.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"

namespace engine {

class Animator : public Component {
public:
    // Layers 0..kMaxLayers-1 exist on every animator; layer 0 is the base layer.
    static constexpr int kMaxLayers = 8;

    // 32-bit FNV-1a of the name: the same id in every build and run, and usable in constant
    // initialisers, so a static id never depends on the order statics are set up.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // Names of the controller's parameters, for tools and the renderer; optional.
    std::vector<std::string> parameters;

    void SetFloat(int id, float value);
    // 0 for a parameter never set.
    float GetFloat(int id) const;

    // Fires a trigger: it stays pending until the renderer consumes it (firing it again before
    // that is one firing for the pose), and every firing is counted.
    void SetTrigger(int id);
    void ResetTrigger(int id);
    // Firings since creation.
    int TriggerCount(int id) const;
    // True once for a pending trigger, which it clears. For the renderer.
    bool ConsumeTrigger(int id);

    // Weight 0..1 (clamped). Layer 0 starts at 1, the others at 0. A layer outside
    // 0..kMaxLayers-1 is reported once and ignored.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // The declared name behind an id, or empty.
    std::string_view ParameterName(int id) const;

    void Awake() override;

    static void Describe(TypeBuilder<Animator>& t);

private:
    struct Parameter {
        int id = 0;
        float value = 0;
        int triggerCount = 0;
        bool triggerPending = false;
    };

    Parameter* Find(int id);
    const Parameter* Find(int id) const;
    Parameter& FindOrAdd(int id);
    bool CheckLayer(int layer) const;

    std::vector<Parameter> parameterValues;
    std::array<float, kMaxLayers> layerWeights{1.0f};
    mutable bool warnedLayer = false;
};

}  // namespace engine
