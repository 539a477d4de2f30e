#pragma once
// The audio device of headless runs and tests: plays nothing and records every call.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/fx/audio_device.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    enum class CallKind { Play, Adjust, Stop, Mute };

    struct Call {
        CallKind kind = CallKind::Play;
        AudioSourceId source = 0;
        std::string clip;        // Play only
        size_t sampleCount = 0;  // Play only
        float volume = 0;
        float pitch = 0;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;  // Play only
        bool muted = false;                // Mute only
    };

    // Only the latest calls are kept, so a long headless run does not grow without bound.
    static constexpr size_t kMaxKept = 4096;

    void Play(const AudioPlayRequest& request) override;
    void Adjust(AudioSourceId source, float volume, float pitch, bool loop) override;
    void Stop(AudioSourceId source) override;
    void SetMuted(bool muted) override;

    const std::deque<Call>& Calls() const { return calls; }
    std::vector<Call> Plays() const;
    // Every call since creation or Clear, kept or not.
    size_t TotalCalls() const { return total; }
    bool IsMuted() const { return muted; }
    void Clear();

private:
    void Record(Call call);

    std::deque<Call> calls;
    size_t total = 0;
    bool muted = false;
};

}  // namespace engine
