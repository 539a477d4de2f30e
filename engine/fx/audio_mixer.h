#pragma once
// The software mixer behind a real sound output: a fixed set of voices, one per playing source,
// each a mono clip read at its pitch (resampled by linear interpolation; a negative pitch reads
// backwards, 0 holds still), scaled by its volume and summed into interleaved float frames.
//
// It knows nothing of threads or devices. A device calls Mix from its audio thread and the other
// operations from the main thread, under one short lock of its own. Mix never allocates or
// frees: a voice that runs out keeps its clip until the main thread reuses the voice, and the
// operations that let go of a clip hand it back so the caller can drop it outside the lock.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fx/audio_device.h"

namespace engine {

class AudioMixer {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;

    // Sources heard at once; a further one takes the voice that started longest ago.
    static constexpr int kMaxVoices = 32;
    // While any effect sounds, music voices play at this share of their volume. The dip comes
    // within one Mix call; the way back up is spread over kDuckReleaseFrames so it swells back
    // rather than jumping (about a third of a second at 48 kHz).
    static constexpr float kDuckGain = 0.35f;
    static constexpr int kDuckReleaseFrames = 16384;

    // Starts the clip on the request's source from its beginning (its end for a negative
    // pitch), cutting off what that source played. Returns the clip the voice held before.
    Samples Play(const AudioPlayRequest& request);
    // A playing source's settings changed; its volume glides to the new one over the next Mix
    // call so the change does not click.
    void Adjust(AudioSourceId source, float volume, float pitch, bool loop);
    // Returns the clip the source was playing, or nothing.
    Samples Stop(AudioSourceId source);
    // Muted, the output is silent while the voices keep their place in their clips.
    void SetMuted(bool muted);
    bool IsMuted() const { return muted; }

    // Writes `frames` frames of `channels` interleaved samples (every channel the same mix),
    // each within -1..1.
    void Mix(float* out, int frames, int channels);

    bool IsPlaying(AudioSourceId source) const;
    int PlayingCount() const;
    // The share of their volume music voices play at now: kDuckGain..1.
    float MusicDuck() const { return duck; }

private:
    struct Voice {
        AudioSourceId source = 0;
        Samples samples;
        double position = 0;  // in samples, fractional
        float pitch = 1;
        float volume = 1;
        float gain = 1;  // the volume heard; follows `volume` across one Mix call
        bool loop = false;
        bool active = false;
        AudioBus bus = AudioBus::Effects;
        uint64_t started = 0;  // serial of the Play that started it
    };

    Voice* Find(AudioSourceId source);
    const Voice* Find(AudioSourceId source) const;
    Voice& FreeVoice();
    // The voice's next sample, advancing it; ends a non-looping voice that runs off its clip.
    float Next(Voice& voice);

    std::array<Voice, kMaxVoices> voices;
    uint64_t serial = 0;
    float duck = 1;
    bool muted = false;
};

}  // namespace engine
