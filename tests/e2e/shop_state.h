#pragma once
// A shop's end state as text, for the golden run and for comparing two runs: every object in scene
// order with its position and what it holds, the wallet, and every key of the store with its
// value. Positions and floats are rounded so that debug, release and sanitizer builds agree.
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/store/prefs_store.h"
#include "game/managers/cash_manager.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/stacking_system.h"

namespace testing {

// Millimetres (or thousandths), so that a last-bit difference between builds cannot show;
// non-finite values are written as such.
inline std::string Rounded(double value, double scale = 1000.0) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    const long long n = std::llround(value * scale);
    return std::to_string(n == 0 ? 0 : n);  // no "-0"
}

inline uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

inline void WriteObject(std::ostream& out, const engine::GameObject& object, const std::string& parentPath) {
    const std::string path = parentPath.empty() ? object.Name() : parentPath + "/" + object.Name();
    const glm::vec3 p = object.transform().Position();
    out << path << (object.ActiveSelf() ? "" : " (inactive)") << " at " << Rounded(p.x) << " " << Rounded(p.y)
        << " " << Rounded(p.z);
    if (auto* carry = object.GetComponent<game::StackingSystem>())
        out << " carries " << carry->GetStackedItemsCount();
    if (auto* stack = object.GetComponent<game::StackingHandler>())
        out << " stacks " << stack->soupsMade.size();
    if (auto* cash = object.GetComponent<game::CashGenerationSystem>())
        out << " cash " << cash->cashMade.size();
    out << "\n";
    for (engine::Transform* child : object.transform().Children())
        WriteObject(out, child->gameObject(), path);
}

inline std::string ShopState(engine::Scene& scene, engine::PrefsStore& prefs) {
    std::ostringstream out;
    for (const engine::GameObject* root : scene.Roots()) WriteObject(out, *root, "");
    auto* wallet = game::CashManager::Instance(scene);
    out << "wallet " << (wallet ? std::to_string(wallet->totalCash) : "none") << "\n";
    // The store does not say a key's kind: reading an int key as an int logs nothing, a
    // float key logs a kind mismatch, which is how the two are told apart here.
    engine::Log::SetEcho(false);
    for (const std::string& key : prefs.Keys()) {
        const int errors = engine::Log::ErrorCount();
        const int32_t asInt = prefs.GetInt(key, INT32_MIN);
        if (engine::Log::ErrorCount() == errors)
            out << "key " << key << " int " << asInt << "\n";
        else
            out << "key " << key << " float " << Rounded(prefs.GetFloat(key, NAN), 1e4) << "\n";
    }
    engine::Log::SetEcho(true);
    return out.str();
}

}  // namespace testing
