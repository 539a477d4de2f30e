#pragma once
// Plays short sounds by name from the scene's sound table, and the order sound whenever a
// customer is served (while enabled).
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/helpers/sounds.h"

namespace game {

class AudioManager : public engine::Component {
public:
    // The scene's sound player, published when it wakes; nullptr when the scene has none.
    static AudioManager* Instance(const engine::Scene& scene);

    std::vector<Sounds> sounds;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Plays the first row named exactly `sound`; a name not in the table plays nothing.
    void PlaySound(std::string_view sound);

    static void Describe(engine::TypeBuilder<AudioManager>& t);

private:
    void PlayOrderSfx();
};

}  // namespace game
