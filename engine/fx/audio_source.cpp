/*
 * Connects a scene's audio source to the Audio system, which does the actual playing. Play hands
 * the source over, and Stop reports back only while `playing` is set; enabling and disabling the
 * component go through the same two methods.
 */
#include "engine/fx/audio_source.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("loop", &AudioSource::loop);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Operation("Play", &AudioSource::Play);
    t.Operation("Stop", &AudioSource::Stop);
}

// The cast precedes the shift so that the index is shifted at full id width: index 3, generation 2
// gives 0x300000002.
AudioSourceId AudioSource::DeviceId() const {
    ObjectId id = Id();
    return (static_cast<AudioSourceId>(id.index) << 32) | id.generation;
}

void AudioSource::Play() {
    Audio::Of(scene()).Play(*this);
}

void AudioSource::Stop() {
    if (!playing) return;
    // Only a source that played has an Audio system to tell.
    if (Audio* audio = scene().FindSystem<Audio>()) audio->Stop(*this);
    playing = false;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
