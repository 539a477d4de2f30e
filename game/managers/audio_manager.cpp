#include "game/managers/audio_manager.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "game/managers/scene_instance.h"
#include "game/managers/shop_events.h"

namespace game {

void AudioManager::Describe(engine::TypeBuilder<AudioManager>& t) {
    t.OnePerScene();
    t.Field("sounds", &AudioManager::sounds);
}

AudioManager* AudioManager::Instance(const engine::Scene& scene) {
    return SceneInstance<AudioManager>::Of(scene);
}

void AudioManager::Awake() {
    SceneInstance<AudioManager>::Publish(*this);
}

void AudioManager::OnEnable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Subscribe(this, &AudioManager::PlayOrderSfx);
    ShopEvents::Of(scene()).OnDriveThurCustomerServed.Subscribe(this, &AudioManager::PlayOrderSfx);
}

void AudioManager::OnDisable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Unsubscribe(this, &AudioManager::PlayOrderSfx);
    ShopEvents::Of(scene()).OnDriveThurCustomerServed.Unsubscribe(this, &AudioManager::PlayOrderSfx);
}

void AudioManager::PlaySound(std::string_view sound) {
    auto row =
        std::find_if(sounds.begin(), sounds.end(), [sound](const Sounds& s) { return s.name == sound; });
    // A row without a source is as silent as a missing name.
    if (row == sounds.end() || !row->source) return;
    engine::AudioSource& source = *row->source;
    // Rows may share a source, which would otherwise keep the settings of the row played before.
    source.loop = row->loop;
    source.clip = row->clip;
    source.volume = row->volume;
    source.pitch = row->pitch;
    // A source still playing (another row may share it) is cut off and starts over.
    source.Play();
}

void AudioManager::PlayOrderSfx() {
    PlaySound("Order");
}

}  // namespace game
