#include "engine/fx/null_audio_device.h"

namespace engine {

void NullAudioDevice::Record(Call call) {
    ++total;
    // Drops the oldest record at the limit: after 4097 calls the log holds 4096 while `total`
    // reads 4097.
    if (calls.size() == kMaxKept) calls.pop_front();
    calls.push_back(std::move(call));
}

void NullAudioDevice::Play(const AudioPlayRequest& request) {
    Call call;
    call.kind = CallKind::Play;
    call.source = request.source;
    call.clip = std::string(request.clip);
    call.sampleCount = request.samples ? request.samples->size() : 0;
    call.volume = request.volume;
    call.pitch = request.pitch;
    call.loop = request.loop;
    call.bus = request.bus;
    Record(std::move(call));
}

void NullAudioDevice::Adjust(AudioSourceId source, float volume, float pitch, bool loop) {
    Call call;
    call.kind = CallKind::Adjust;
    call.source = source;
    call.volume = volume;
    call.pitch = pitch;
    call.loop = loop;
    Record(std::move(call));
}

void NullAudioDevice::Stop(AudioSourceId source) {
    Call call;
    call.kind = CallKind::Stop;
    call.source = source;
    Record(std::move(call));
}

void NullAudioDevice::SetMuted(bool on) {
    muted = on;
    Call call;
    call.kind = CallKind::Mute;
    call.muted = on;
    Record(std::move(call));
}

// Searches only the kept records, so plays already pushed out of the log are absent.
std::vector<NullAudioDevice::Call> NullAudioDevice::Plays() const {
    std::vector<Call> plays;
    for (const Call& c : calls)
        if (c.kind == CallKind::Play) plays.push_back(c);
    return plays;
}

// Empties the log but leaves the mute state as it was.
void NullAudioDevice::Clear() {
    calls.clear();
    total = 0;
}

}  // namespace engine
