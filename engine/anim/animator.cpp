/*
 * Keeps parameters in a flat list searched linearly by id. Setting a value or firing a trigger
 * adds a missing entry, while reading, resetting and consuming leave the list's size alone. Awake
 * adds the declared names up front, so later sets of those find their entry. Layer weights live
 * apart in a fixed array behind one range check.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("parameters", &Animator::parameters);
}

void Animator::Awake() {
    // Room for the declared parameters up front, so setting them never allocates in play.
    parameterValues.reserve(parameterValues.size() + parameters.size());
    // A parameter set before Awake keeps its value, since FindOrAdd returns the existing entry.
    for (const std::string& name : parameters) FindOrAdd(StringToHash(name));
}

Animator::Parameter* Animator::Find(int id) {
    for (Parameter& p : parameterValues)
        if (p.id == id) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::Find(int id) const {
    for (const Parameter& p : parameterValues)
        if (p.id == id) return &p;
    return nullptr;
}

// The reference holds only until the next parameter is added, as push_back may move the entries.
Animator::Parameter& Animator::FindOrAdd(int id) {
    if (Parameter* p = Find(id)) return *p;
    parameterValues.push_back(Parameter{id});
    return parameterValues.back();
}

void Animator::SetFloat(int id, float value) {
    FindOrAdd(id).value = value;
}

float Animator::GetFloat(int id) const {
    const Parameter* p = Find(id);
    return p ? p->value : 0.0f;
}

void Animator::SetTrigger(int id) {
    Parameter& p = FindOrAdd(id);
    ++p.triggerCount;
    p.triggerPending = true;
}

void Animator::ResetTrigger(int id) {
    // Only the pending flag is cleared; the firing stays in triggerCount.
    if (Parameter* p = Find(id)) p->triggerPending = false;
}

int Animator::TriggerCount(int id) const {
    const Parameter* p = Find(id);
    return p ? p->triggerCount : 0;
}

bool Animator::ConsumeTrigger(int id) {
    Parameter* p = Find(id);
    if (!p || !p->triggerPending) return false;
    p->triggerPending = false;
    return true;
}

// Warns once per animator, whichever layer is asked for; warnedLayer is mutable so the const
// getter can report too.
bool Animator::CheckLayer(int layer) const {
    if (layer >= 0 && layer < kMaxLayers) return true;
    if (!warnedLayer) {
        warnedLayer = true;
        Log::Warning("Animator on '" + gameObject().Path() + "': no animation layer " +
                     std::to_string(layer) + " (layers are 0 to " + std::to_string(kMaxLayers - 1) + ")");
    }
    return false;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // NaN is refused because clamp would let it through: comparing it with 0 and 1 gives false
    // both times.
    if (!CheckLayer(layer) || std::isnan(weight)) return;
    layerWeights[static_cast<size_t>(layer)] = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    if (!CheckLayer(layer)) return 0.0f;
    return layerWeights[static_cast<size_t>(layer)];
}

std::string_view Animator::ParameterName(int id) const {
    for (const std::string& name : parameters)
        if (StringToHash(name) == id) return name;
    return {};
}

}  // namespace engine
