/*
 * Opens an SDL output whose callback thread fills each buffer from the AudioMixer held in Impl.
 * Play, Adjust, Stop and the other mixer calls reach that same mixer under Impl's mutex, while the
 * count of mixed frames is atomic and read without it. SDL keeps a raw pointer to Impl, so Impl
 * must stay at one address from opening until the device is closed.
 */
#include "engine/render/sdl_audio_device.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/log.h"
#include "engine/fx/audio.h"
#include "engine/fx/audio_mixer.h"

namespace engine {
namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedChannels = 2;
// About 10 ms at 48 kHz: short enough that a pick blip lands with the step that made it.
constexpr int kBufferFrames = 512;

// The exchange returns the earlier value, so one caller logs even if several arrive together;
// later failures stay silent whatever their reason.
void SayNoOutputOnce(const std::string& why) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    Log::Info("no sound output (" + why + "); the game plays silent");
}

}  // namespace

// Lives on the heap so that the pointer given to SDL stays valid when the unique_ptr moves into
// the finished device.
struct SdlAudioDevice::Impl {
    SDL_AudioDeviceID device = 0;
    int rate = kWantedRate;
    int channels = kWantedChannels;
    // Mutable so that the const IsPlaying can lock it.
    mutable std::mutex mutex;
    AudioMixer mixer;
    std::atomic<int64_t> mixedFrames{0};

    static void Callback(void* self, Uint8* stream, int bytes) {
        auto& impl = *static_cast<Impl*>(self);
        // The byte count covers all channels: 4096 bytes are 1024 floats, or 512 stereo frames.
        const int frames = bytes / static_cast<int>(sizeof(float)) / impl.channels;
        {
            std::lock_guard<std::mutex> lock(impl.mutex);
            impl.mixer.Mix(reinterpret_cast<float*>(stream), frames, impl.channels);
        }
        // Relaxed order is enough because no other data is read on the strength of this count.
        impl.mixedFrames.fetch_add(frames, std::memory_order_relaxed);
    }
};

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SayNoOutputOnce(SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = kWantedChannels;
    want.samples = kBufferFrames;
    want.callback = &Impl::Callback;
    want.userdata = impl.get();
    SDL_AudioSpec got{};
    // The mixer writes floats; SDL converts them if the hardware wants another format.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (impl->device == 0) {
        SayNoOutputOnce(SDL_GetError());
        // Undoes the successful SDL_InitSubSystem above, since no device object will exist whose
        // destructor could do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The two allow flags let SDL settle on another rate or channel count. Both are stored while
    // the device is still paused, as SDL opens it, because the callback divides by the channel
    // count.
    impl->rate = got.freq;
    impl->channels = got.channels;
    SDL_PauseAudioDevice(impl->device, 0);
    Log::Info(
        "sound output: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
        ", " + std::to_string(got.freq) + " Hz, " + std::to_string(got.channels) + " channels");
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(impl)));
}

SdlAudioDevice::SdlAudioDevice(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a callback in progress, so the mixer outlives every use of it.
    SDL_CloseAudioDevice(impl->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The rate SDL granted, which may differ from kWantedRate.
int SdlAudioDevice::SampleRate() const {
    return impl->rate;
}

int SdlAudioDevice::Channels() const {
    return impl->channels;
}

int64_t SdlAudioDevice::MixedFrames() const {
    return impl->mixedFrames.load(std::memory_order_relaxed);
}

bool SdlAudioDevice::IsPlaying(AudioSourceId source) const {
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->mixer.IsPlaying(source);
}

void SdlAudioDevice::Play(const AudioPlayRequest& request) {
    // Declared outside the locked block so that freeing a clip happens after the lock is released
    // and cannot hold up the callback.
    AudioMixer::Samples released;
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        released = impl->mixer.Play(request);
    }
    // `released` may be the last owner of a clip: it is freed here, on the main thread.
}

void SdlAudioDevice::Adjust(AudioSourceId source, float volume, float pitch, bool loop) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->mixer.Adjust(source, volume, pitch, loop);
}

void SdlAudioDevice::Stop(AudioSourceId source) {
    // Outlives the lock for the same reason as in Play.
    AudioMixer::Samples released;
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        released = impl->mixer.Stop(source);
    }
}

void SdlAudioDevice::SetMuted(bool muted) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->mixer.SetMuted(muted);
}

bool InstallSdlAudio(Scene& scene, const std::filesystem::path& recipes) {
    Audio& audio = Audio::Of(scene);
    // The device first: clips are synthesised at its rate, once.
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open();
    // Noted before the move below, which leaves `device` null.
    const bool playing = device != nullptr;
    if (device) audio.SetDevice(std::move(device));
    audio.LoadRecipes(recipes);
    return playing;
}

}  // namespace engine
