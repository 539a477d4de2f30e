#include "engine/fx/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

float DeviceVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
float DevicePitch(float pitch) {
    return std::isfinite(pitch) ? std::clamp(pitch, -3.0f, 3.0f) : 1.0f;
}

}  // namespace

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
            s->curPlaying = false;
            s->curListed = false;
        }
    playing.clear();
    nullDevice = dynamic_cast<NullAudioDevice*>(next.get());
    device = std::move(next);
    if (muted) device->SetMuted(true);
    if (clipRate != device->SampleRate()) SynthesizeClips();
}

void Audio::SetRecipes(AudioRecipes table) {
    recipes = std::move(table);
    warnedClips.clear();
    SynthesizeClips();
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
        if (!source.curWarnedInactive) {
            source.curWarnedInactive = true;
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
    source.curPlaying = true;
    source.curPosition = 0;
    source.curLength = clip ? clip->length : 0.0f;
    source.curStartFrame = scene.GetTime().frameCount;
    source.curSentVolume = DeviceVolume(source.volume);
    source.curSentPitch = DevicePitch(source.pitch);
    source.curSentLoop = source.loop;
    if (!source.curListed) {
        source.curListed = true;
        playing.emplace_back(source);
    }
    AudioPlayRequest request;
    request.source = source.DeviceId();
    request.clip = source.clip.name;
    if (clip) request.samples = clip->samples;
    request.volume = source.curSentVolume;
    request.pitch = source.curSentPitch;
    request.loop = source.curSentLoop;
    device->Play(request);
}

void Audio::Stop(AudioSource& source) {
    if (source.curPlaying) device->Stop(source.DeviceId());
    source.curPlaying = false;
}

void Audio::SetMuted(bool on) {
    if (on == muted) return;
    muted = on;
    device->SetMuted(on);
}

void Audio::SendSettings(AudioSource& s) {
    const float volume = DeviceVolume(s.volume);
    const float pitch = DevicePitch(s.pitch);
    if (volume == s.curSentVolume && pitch == s.curSentPitch && s.loop == s.curSentLoop) return;
    s.curSentVolume = volume;
    s.curSentPitch = pitch;
    s.curSentLoop = s.loop;
    device->Adjust(s.DeviceId(), volume, pitch, s.loop);
}

void Audio::AfterLateUpdate() {
    const Time& time = scene.GetTime();
    for (size_t i = 0; i < playing.size();) {
        AudioSource* s = playing[i].Get();
        if (s && s->curPlaying) {
            SendSettings(*s);
            if (s->curStartFrame != time.frameCount) {
                s->curPosition += time.unscaledDeltaTime * std::abs(s->curSentPitch);
                if (s->curPosition >= s->curLength) {
                    if (!s->loop)
                        s->curPlaying = false;  // the device ends a non-looping clip by itself
                    else
                        s->curPosition = s->curLength > 0 ? std::fmod(s->curPosition, s->curLength) : 0.0f;
                }
            }
        }
        if (s && s->curPlaying) {
            ++i;
            continue;
        }
        if (s) s->curListed = false;
        playing[i] = playing.back();
        playing.pop_back();
    }
}

}  // namespace engine
