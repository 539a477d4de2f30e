#pragma once
// A point that plays one clip at a time. Set clip, loop, volume and pitch, then Play: a source
// that is still playing is cut off and starts again from the beginning with the new settings.
// A non-looping clip stops after its length / |pitch| seconds of real (unscaled) time, as the
// sound device would play it. Disabling the source or its object stops it.
#include "engine/core/component.h"
#include "engine/core/type_builder.h"
#include "engine/fx/audio_clip.h"
#include "engine/fx/audio_device.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    float volume = 1;  // 0..1
    float pitch = 1;   // -3..3; 0 holds the clip still, negative plays it backwards
    // Starts playing each time the source becomes enabled.
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing; }
    // Seconds into the clip.
    float PlaybackTime() const { return playbackTime; }
    AudioSourceId DeviceId() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AudioSource>& t);

private:
    friend class Audio;
    bool playing = false;
    bool listed = false;  // in the Audio system's list of playing sources
    bool warnedInactive = false;
    float playbackTime = 0;
    float length = 0;
    long startFrame = -1;
    // What the device was last told, to send changes while playing.
    float sentVolume = 0;
    float sentPitch = 0;
    bool sentLoop = false;
};

}  // namespace engine
