#pragma once
// One row of the sound table: a name callers play by, and how its source plays it.
#include <string>

#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/fx/audio_clip.h"
#include "engine/fx/audio_source.h"

namespace game {

struct Sounds {
    std::string name;
    engine::AudioClip clip;
    // Rows may share a source: playing one row cuts off whatever that source was playing.
    engine::Ref<engine::AudioSource> source;
    float volume = 0.5f;  // 0..1
    float pitch = 1.0f;   // -3..3
    bool loop = false;

    static void Describe(engine::TypeBuilder<Sounds>& t);
};

}  // namespace game
