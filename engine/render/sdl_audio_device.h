#pragma once
// The sound output of window builds: an SDL2 audio device whose callback thread pulls the mix
// from an AudioMixer. The main thread's calls and the callback share the mixer under one short
// lock; the callback neither allocates nor frees.
//
// A machine without sound (a server, CI, a device that will not open) gets no device: the
// scene's Audio keeps its silent null device and the game plays on. That is said once, at info
// level: it is not an error.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/fx/audio_device.h"

namespace engine {

class Scene;

class SdlAudioDevice : public AudioDevice {
public:
    // The default output, playing at once; nullptr when there is none.
    static std::unique_ptr<SdlAudioDevice> Open();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int SampleRate() const override;
    void Play(const AudioPlayRequest& request) override;
    void Adjust(AudioSourceId source, float volume, float pitch, bool loop) override;
    void Stop(AudioSourceId source) override;
    void SetMuted(bool muted) override;

    int Channels() const;
    // Frames the callback has mixed since the device opened.
    int64_t MixedFrames() const;
    bool IsPlaying(AudioSourceId source) const;

private:
    struct Impl;
    explicit SdlAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

// Loads the sound recipes into the scene's Audio and puts it on the default output. Returns
// false, leaving the silent device in place, when there is no output; a bad recipe file is
// logged and leaves the scene without clips.
bool InstallSdlAudio(Scene& scene, const std::filesystem::path& recipes);

}  // namespace engine
