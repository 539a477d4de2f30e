#include "engine/fx/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::Voice* AudioMixer::Find(AudioSourceId source) {
    for (Voice& v : voices)
        if (v.active && v.source == source) return &v;
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(AudioSourceId source) const {
    for (const Voice& v : voices)
        if (v.active && v.source == source) return &v;
    return nullptr;
}

AudioMixer::Voice& AudioMixer::FreeVoice() {
    Voice* oldest = &voices[0];
    for (Voice& v : voices) {
        if (!v.active) return v;
        // Serials grow with each Play, so the lowest marks the oldest start; replaying a source
        // makes its voice the newest.
        if (v.started < oldest->started) oldest = &v;
    }
    return *oldest;
}

AudioMixer::Samples AudioMixer::Play(const AudioPlayRequest& request) {
    Voice* voice = Find(request.source);
    if (voice == nullptr) voice = &FreeVoice();
    Samples previous = std::move(voice->samples);
    voice->samples = request.samples;
    voice->source = request.source;
    voice->pitch = PlayablePitch(request.pitch);
    voice->volume = PlayableVolume(request.volume);
    voice->gain = voice->volume;
    voice->loop = request.loop;
    voice->bus = request.bus;
    voice->started = ++serial;
    const size_t size = voice->samples ? voice->samples->size() : 0;
    voice->position = voice->pitch < 0 && size > 0 ? static_cast<double>(size - 1) : 0.0;
    // A clip without samples (no recipe) is silence that ends at once.
    voice->active = size > 0;
    return previous;
}

void AudioMixer::Adjust(AudioSourceId source, float volume, float pitch, bool loop) {
    Voice* voice = Find(source);
    if (voice == nullptr) return;
    voice->volume = PlayableVolume(volume);
    voice->pitch = PlayablePitch(pitch);
    voice->loop = loop;
}

AudioMixer::Samples AudioMixer::Stop(AudioSourceId source) {
    Voice* voice = Find(source);
    if (voice == nullptr) return nullptr;
    voice->active = false;
    return std::move(voice->samples);
}

void AudioMixer::SetMuted(bool on) {
    muted = on;
}

bool AudioMixer::IsPlaying(AudioSourceId source) const {
    return Find(source) != nullptr;
}

int AudioMixer::PlayingCount() const {
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.active; }));
}

float AudioMixer::Next(Voice& voice) {
    const std::vector<float>& pcm = *voice.samples;
    const double size = static_cast<double>(pcm.size());
    const size_t index = static_cast<size_t>(voice.position);
    const float frac = static_cast<float>(voice.position - static_cast<double>(index));
    const float a = pcm[index];
    // Past the last sample a loop reads on from the first; a clip that ends fades to silence.
    const float b = index + 1 < pcm.size() ? pcm[index + 1] : (voice.loop ? pcm[0] : 0.0f);
    // Position 2.25 reads a quarter of the way from sample 2 to sample 3: between 0.4 and 0.8 that
    // gives 0.5.
    const float sample = a + (b - a) * frac;

    voice.position += voice.pitch;
    if (voice.position >= size || voice.position < 0) {
        if (voice.loop) {
            // With 100 samples, 101 wraps to 1. Going backwards, -0.5 keeps its sign through fmod
            // and becomes 99.5 once the size is added.
            voice.position = std::fmod(voice.position, size);
            if (voice.position < 0) voice.position += size;
            // fmod of a value just below 0 can round up to size itself.
            if (voice.position >= size) voice.position = 0;
        } else {
            voice.active = false;
        }
    }
    return sample;
}

void AudioMixer::Mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    const bool effects = std::any_of(voices.begin(), voices.end(),
                                     [](const Voice& v) { return v.active && v.bus == AudioBus::Effects; });
    const float duckFrom = duck;
    const float duckTo =
        effects ? kDuckGain
                : std::min(1.0f, duck + static_cast<float>(frames) / static_cast<float>(kDuckReleaseFrames));
    const float duckStep = (duckTo - duckFrom) / static_cast<float>(frames);
    for (Voice& voice : voices) {
        if (!voice.active) continue;
        const bool music = voice.bus == AudioBus::Music;
        const float from = voice.gain;
        const float step = (voice.volume - from) / static_cast<float>(frames);
        for (int f = 0; f < frames && voice.active; ++f) {
            const bool last = f + 1 == frames;
            float gain = last ? voice.volume : from + step * static_cast<float>(f + 1);
            if (music) gain *= last ? duckTo : duckFrom + duckStep * static_cast<float>(f + 1);
            const float sample = Next(voice) * gain;
            if (!muted) out[static_cast<size_t>(f) * static_cast<size_t>(channels)] += sample;
        }
        voice.gain = voice.volume;
    }
    duck = duckTo;
    for (int f = 0; f < frames; ++f) {
        float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
        frame[0] = std::clamp(frame[0], -1.0f, 1.0f);
        for (int c = 1; c < channels; ++c) frame[c] = frame[0];
    }
}

}  // namespace engine
