/*
 * Renders a recipe into one mono buffer: Synthesize sizes it by the latest tone end, MixTone adds
 * each tone to what is already there, and a last pass scales the whole buffer down if its peak is
 * above 1. Each tone runs its own phase counter, which shapes the wave and also times the changes
 * of the noise value.
 */
#include "engine/fx/audio_recipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

int ToSamples(double seconds, int sampleRate) {
    return static_cast<int>(std::lround(seconds * sampleRate));
}

// Small deterministic generator for noise, seeded per tone so a recipe always sounds the same.
float NextNoise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483647.5f - 1.0f;
}

void MixTone(const AudioTone& tone, int index, int sampleRate, std::vector<float>& out) {
    const int first = ToSamples(tone.start, sampleRate);
    // Start and duration are rounded separately and can overrun the buffer: at 1.5 samples each
    // they round to 2 and 2, ending at 4, while the buffer holds 3, so the count drops to 1.
    const int count = std::min(ToSamples(tone.duration, sampleRate), static_cast<int>(out.size()) - first);
    if (count <= 0) return;
    const double attack =
        std::clamp(static_cast<double>(tone.attack), 0.0, static_cast<double>(tone.duration));
    // The attack takes its time first: in a 0.1 s tone with attack 0.08 and release 0.05, the
    // release shrinks to 0.02.
    const double release =
        std::clamp(static_cast<double>(tone.release), 0.0, static_cast<double>(tone.duration) - attack);
    const double length = static_cast<double>(count) / sampleRate;
    // The tone's index goes into the seed so that two noise tones in one recipe do not run through
    // the same sequence.
    uint32_t noiseState = 0x9e3779b9u ^ static_cast<uint32_t>(index + 1) * 0x85ebca6bu;
    if (noiseState == 0) noiseState = 1;  // xorshift stays at zero forever
    float noise = NextNoise(noiseState);
    double phase = 0;  // cycles, 0..1
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Dividing by count - 1 lets the last sample reach the end frequency; a tone of one sample
        // stays at its start frequency instead of dividing by 0.
        const double along = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        const double frequency = tone.frequency + (tone.endFrequency - tone.frequency) * along;
        double wave = 0;
        switch (tone.wave) {
            case Waveform::Sine:
                wave = std::sin(2 * std::numbers::pi * phase);
                break;
            case Waveform::Square:
                wave = phase < 0.5 ? 1.0 : -1.0;
                break;
            case Waveform::Triangle:
                wave = 4 * std::abs(phase - 0.5) - 1;
                break;
            case Waveform::Saw:
                wave = 2 * phase - 1;
                break;
            case Waveform::Noise:
                wave = noise;
                break;
        }
        double envelope = 1;
        if (attack > 0 && t < attack) envelope = t / attack;
        if (release > 0 && t > length - release)
            envelope = std::min(envelope, std::max(0.0, (length - t) / release));
        out[static_cast<size_t>(first + i)] += static_cast<float>(wave * envelope * tone.volume);
        // Summing the phase step by step keeps the wave continuous while the frequency slides. At
        // 44100 samples a second, 441 Hz adds 0.01 a sample.
        phase += frequency / sampleRate;
        if (phase >= 1) {
            // Only whole cycles are dropped, so the fraction carries over and the pitch does not
            // drift. The noise value is held between these wraps.
            phase -= std::floor(phase);
            noise = NextNoise(noiseState);
        }
    }
}

}  // namespace

float AudioRecipe::Length() const {
    float end = 0;
    for (const AudioTone& tone : tones) end = std::max(end, tone.start + tone.duration);
    return end;
}

int SampleCount(const AudioRecipe& recipe, int sampleRate) {
    return sampleRate > 0 ? ToSamples(recipe.Length(), sampleRate) : 0;
}

std::vector<float> Synthesize(const AudioRecipe& recipe, int sampleRate) {
    std::vector<float> out(static_cast<size_t>(SampleCount(recipe, sampleRate)), 0.0f);
    if (out.empty()) return out;
    for (size_t i = 0; i < recipe.tones.size(); ++i)
        MixTone(recipe.tones[i], static_cast<int>(i), sampleRate, out);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    // Dividing keeps every |sample| <= 1 exactly, where multiplying by 1/peak could round above.
    if (peak > 1)
        for (float& s : out) s /= peak;
    return out;
}

}  // namespace engine
