#pragma once
// The scene's sound: owns the audio device (a NullAudioDevice until the app sets a real one),
// the recipe table and the clips synthesised from it, and keeps the time of every playing
// AudioSource. The app loads the recipes (LoadRecipes) and sets the device before play starts.
//
// Music is one looping clip on a voice of its own (the Music bus, ducked under the effects by the
// device): the app says which clip, how loud, and whether it should sound now (not while paused
// or hidden). It needs no frame to start or stop, so it follows a paused game at once.
//
// Each frame, after LateUpdate, playing sources advance by the frame's unscaled time × |pitch|
// (a source started during the frame waits for the next one), settings changed while playing
// reach the device, and non-looping clips that have run out stop.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_system.h"
#include "engine/fx/audio_clip.h"
#include "engine/fx/audio_device.h"
#include "engine/fx/audio_recipes.h"
#include "engine/fx/audio_source.h"
#include "engine/fx/null_audio_device.h"

namespace engine {

class Audio : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::AfterLateUpdate, 100};
    explicit Audio(Scene& scene);
    ~Audio() override;

    static Audio& Of(Scene& scene);

    // Sources playing on the old device are stopped; clips are synthesised again at the new
    // device's rate when it differs.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& Device() { return *device; }
    // The recording device, or nullptr once a real device is set.
    NullAudioDevice* NullDevice() { return nullDevice; }

    // Replaces the table and synthesises every recipe once.
    void SetRecipes(AudioRecipes recipes);
    // Logs the error and keeps the current table when the file is bad.
    bool LoadRecipes(const std::filesystem::path& path);
    const AudioRecipes& Recipes() const { return recipes; }

    // Seconds of the synthesised clip; 0 for a clip without a recipe.
    float ClipLength(const AudioClip& clip) const;

    void SetMuted(bool muted);
    bool IsMuted() const { return muted; }

    // The device id of the music voice; no AudioSource has it (their ids are an object's index
    // and generation, and no index reaches 2^32 - 1).
    static constexpr AudioSourceId kMusicSource = ~AudioSourceId{0};
    // The loop to play, its volume (0..1), and whether it sounds now. A change of clip starts it
    // afresh; a change of volume glides; off stops the voice, and on starts the loop again from
    // its beginning.
    void SetMusic(const AudioClip& clip, float volume, bool on);
    bool IsMusicPlaying() const { return musicPlaying; }

    void AfterLateUpdate() override;

private:
    friend class AudioSource;

    struct Clip {
        std::shared_ptr<const std::vector<float>> samples;
        float length = 0;
    };

    void Play(AudioSource& source);
    void Stop(AudioSource& source);
    void SynthesizeClips();
    const Clip* FindClip(const AudioClip& clip);
    void SendSettings(AudioSource& source);
    void StartMusic();

    std::unique_ptr<AudioDevice> device;
    NullAudioDevice* nullDevice = nullptr;
    AudioRecipes recipes;
    std::unordered_map<std::string, Clip> clips;
    int clipRate = 0;
    std::unordered_set<std::string> warnedClips;
    std::vector<Ref<AudioSource>> playing;
    bool muted = false;
    AudioClip musicClip;
    float musicVolume = 1;
    bool musicOn = false;
    bool musicPlaying = false;
};

}  // namespace engine
