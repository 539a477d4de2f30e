#pragma once
// The seam between the Audio system and whatever makes sound. Headless runs and tests use
// NullAudioDevice; the window build plugs a device on the platform's audio output into the
// same interface. All calls come from the main thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

// The ranges a device plays in, for whoever hands it a volume or a pitch and for the device
// itself: a value that is not a number plays silent, or at the clip's own speed.
inline float PlayableVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
inline float PlayablePitch(float pitch) {
    return std::isfinite(pitch) ? std::clamp(pitch, -3.0f, 3.0f) : 1.0f;
}

// One audio source of the scene, stable while the source lives.
using AudioSourceId = uint64_t;

// What a voice is for: the music bed is ducked under the effects and has its own volume.
enum class AudioBus { Effects, Music };

struct AudioPlayRequest {
    AudioSourceId source = 0;
    std::string_view clip;  // the recipe name; valid only during the call
    // Mono PCM at the device's SampleRate(); empty when the clip has no recipe. Shared so a
    // device may keep playing it after the recipe table is replaced.
    std::shared_ptr<const std::vector<float>> samples;
    float volume = 1;  // 0..1
    float pitch = 1;   // -3..3: playback speed, negative plays backwards, 0 holds still
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // The rate the Audio system synthesises clips at, samples a second.
    virtual int SampleRate() const { return 44100; }

    // Starts the clip on `source` from the beginning, cutting off whatever that source was
    // playing. A non-looping clip ends by itself; the device needs no Stop for it.
    virtual void Play(const AudioPlayRequest& request) = 0;
    // Settings of a playing source changed.
    virtual void Adjust(AudioSourceId source, float volume, float pitch, bool loop) = 0;
    // Silences `source`; nothing happens if it is not playing.
    virtual void Stop(AudioSourceId source) = 0;
    // The master mute: sources keep their place while muted.
    virtual void SetMuted(bool muted) = 0;
};

}  // namespace engine
