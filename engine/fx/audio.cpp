#include "engine/fx/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

Audio::Audio(Scene& scene) : SceneSystem(scene) {
    auto null = std::make_unique<NullAudioDevice>();
    nullDevice = null.get();
    device = std::move(null);
}

Audio::~Audio() = default;

Audio& Audio::Of(Scene& scene) {
    return scene.System<Audio>();
}

void Audio::SetDevice(std::unique_ptr<AudioDevice> next) {
    if (!next) return;
    for (Ref<AudioSource>& ref : playing)
        if (AudioSource* s = ref.Get()) {
            s->playing = false;
            s->listed = false;
        }
    playing.clear();
    nullDevice = dynamic_cast<NullAudioDevice*>(next.get());
    device = std::move(next);
    if (muted) device->SetMuted(true);
    if (clipRate != device->SampleRate()) SynthesizeClips();
    musicPlaying = false;
    StartMusic();
}

void Audio::SetRecipes(AudioRecipes table) {
    recipes = std::move(table);
    warnedClips.clear();
    SynthesizeClips();
    // The old table's samples may be gone from the new one.
    if (musicPlaying) {
        device->Stop(kMusicSource);
        musicPlaying = false;
    }
    StartMusic();
}

bool Audio::LoadRecipes(const std::filesystem::path& path) {
    try {
        SetRecipes(AudioRecipes::LoadFile(path));
        return true;
    } catch (const AudioRecipeError& e) {
        Log::Error(e.what());
        return false;
    }
}

void Audio::SynthesizeClips() {
    clipRate = device->SampleRate();
    // Play requests share ownership of the samples, so clearing the map does not free those a
    // device still holds. A playing source's `length` keeps its old value until its next Play.
    clips.clear();
    for (const AudioRecipe& r : recipes.All()) {
        auto samples = std::make_shared<const std::vector<float>>(Synthesize(r, clipRate));
        float length =
            clipRate > 0 ? static_cast<float>(samples->size()) / static_cast<float>(clipRate) : 0.0f;
        clips[r.name] = Clip{std::move(samples), length};
    }
}

const Audio::Clip* Audio::FindClip(const AudioClip& clip) {
    auto it = clips.find(clip.name);
    if (it != clips.end()) return &it->second;
    // A scene without any recipes is a test or a silent tool run; say nothing there.
    if (!recipes.Empty() && warnedClips.insert(clip.name).second)
        Log::Warning("no sound recipe named \"" + clip.name + "\"; the source plays silence");
    return nullptr;
}

float Audio::ClipLength(const AudioClip& clip) const {
    auto it = clips.find(clip.name);
    return it == clips.end() ? 0.0f : it->second.length;
}

void Audio::Play(AudioSource& source) {
    if (!source.gameObject().ActiveInHierarchy() || !source.IsEnabled()) {
        if (!source.warnedInactive) {
            source.warnedInactive = true;
            Log::Warning("AudioSource on '" + source.gameObject().Path() +
                         "' cannot play while it is disabled");
        }
        return;
    }
    if (source.clip.Empty()) {
        source.Stop();
        return;
    }
    const Clip* clip = FindClip(source.clip);
    source.playing = true;
    source.playbackTime = 0;
    source.length = clip ? clip->length : 0.0f;
    source.startFrame = scene.GetTime().frameCount;
    source.sentVolume = PlayableVolume(source.volume);
    source.sentPitch = PlayablePitch(source.pitch);
    source.sentLoop = source.loop;
    if (!source.listed) {
        source.listed = true;
        playing.emplace_back(source);
    }
    AudioPlayRequest request;
    request.source = source.DeviceId();
    request.clip = source.clip.name;
    if (clip) request.samples = clip->samples;
    request.volume = source.sentVolume;
    request.pitch = source.sentPitch;
    request.loop = source.sentLoop;
    device->Play(request);
}

void Audio::Stop(AudioSource& source) {
    if (source.playing) device->Stop(source.DeviceId());
    source.playing = false;
}

void Audio::SetMuted(bool on) {
    if (on == muted) return;
    muted = on;
    device->SetMuted(on);
}

void Audio::SetMusic(const AudioClip& clip, float volume, bool on) {
    const float level = PlayableVolume(volume);
    const bool restart = clip != musicClip;
    musicClip = clip;
    musicOn = on;
    if (musicPlaying && (!on || restart || musicClip.Empty())) {
        device->Stop(kMusicSource);
        musicPlaying = false;
    }
    if (musicPlaying && level != musicVolume) device->Adjust(kMusicSource, level, 1.0f, true);
    musicVolume = level;
    StartMusic();
}

void Audio::StartMusic() {
    if (musicPlaying || !musicOn || musicClip.Empty()) return;
    const Clip* clip = FindClip(musicClip);
    // Without its samples (the recipes not loaded yet) the loop waits for SetRecipes.
    if (clip == nullptr) return;
    AudioPlayRequest request;
    request.source = kMusicSource;
    request.clip = musicClip.name;
    request.samples = clip->samples;
    request.volume = musicVolume;
    request.loop = true;
    request.bus = AudioBus::Music;
    device->Play(request);
    musicPlaying = true;
}

void Audio::SendSettings(AudioSource& s) {
    const float volume = PlayableVolume(s.volume);
    const float pitch = PlayablePitch(s.pitch);
    if (volume == s.sentVolume && pitch == s.sentPitch && s.loop == s.sentLoop) return;
    s.sentVolume = volume;
    s.sentPitch = pitch;
    s.sentLoop = s.loop;
    device->Adjust(s.DeviceId(), volume, pitch, s.loop);
}

void Audio::AfterLateUpdate() {
    const Time& time = scene.GetTime();
    for (size_t i = 0; i < playing.size();) {
        AudioSource* s = playing[i].Get();
        if (s && s->playing) {
            SendSettings(*s);
            if (s->startFrame != time.frameCount) {
                s->playbackTime += time.unscaledDeltaTime * std::abs(s->sentPitch);
                if (s->playbackTime >= s->length) {
                    if (!s->loop)
                        s->playing = false;  // the device ends a non-looping clip by itself
                    else
                        s->playbackTime = s->length > 0 ? std::fmod(s->playbackTime, s->length) : 0.0f;
                }
            }
        }
        if (s && s->playing) {
            ++i;
            continue;
        }
        if (s) s->listed = false;
        // The last entry fills the gap and `i` stays put, so the moved entry is still handled in
        // this pass.
        playing[i] = playing.back();
        playing.pop_back();
    }
}

}  // namespace engine
