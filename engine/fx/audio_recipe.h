#pragma once
// A synthesised sound: a few tones and noise bursts, each with its own start, length, pitch
// slide and attack/release envelope, mixed into mono PCM.
#include <string>
#include <vector>

#include "engine/core/enum_names.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

template <>
struct EnumNames<Waveform> {
    static constexpr std::string_view names[] = {"Sine", "Square", "Triangle", "Saw", "Noise"};
};

struct AudioTone {
    Waveform wave = Waveform::Sine;
    // Hz. For noise, how many times a second the noise takes a new value (low: rumble).
    float frequency = 440;
    // Hz at the end of the tone; the pitch slides linearly from `frequency`.
    float endFrequency = 440;
    float start = 0;      // seconds from the start of the sound
    float duration = 0;   // seconds, > 0
    float volume = 0.5f;  // peak gain 0..1
    // Seconds of linear fade in and out; shortened to fit the tone.
    float attack = 0.005f;
    float release = 0.05f;
};

struct AudioRecipe {
    std::string name;
    std::vector<AudioTone> tones;

    // Seconds until the last tone ends.
    float Length() const;
};

// Samples at the end of the sound: round(Length() * sampleRate).
int SampleCount(const AudioRecipe& recipe, int sampleRate);

// Mono PCM of the recipe, SampleCount() samples in -1..1 (a mix that would go louder is scaled
// down to peak at 1). The same recipe and rate always give the same samples. Empty for a rate
// that is not positive.
std::vector<float> Synthesize(const AudioRecipe& recipe, int sampleRate);

}  // namespace engine
