#include "engine/fx/audio_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

using Samples = AudioMixer::Samples;

Samples Clip(std::vector<float> pcm) {
    return std::make_shared<const std::vector<float>>(std::move(pcm));
}

AudioPlayRequest Request(AudioSourceId source, Samples samples, float volume = 1, float pitch = 1,
                         bool loop = false) {
    AudioPlayRequest r;
    r.source = source;
    r.samples = std::move(samples);
    r.volume = volume;
    r.pitch = pitch;
    r.loop = loop;
    return r;
}

std::vector<float> Mono(AudioMixer& mixer, int frames) {
    // No test expects -9, so a frame that Mix leaves unwritten shows up in the comparison.
    std::vector<float> out(static_cast<size_t>(frames), -9.0f);
    mixer.Mix(out.data(), frames, 1);
    return out;
}

void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    // The size check leaves this helper before the loop could read past the shorter vector; the
    // calling test still goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << what << ", sample " << i;
}

TEST(AudioMixer, ReadsClipsAtTheirPitchAndVolumeThenFallsSilent) {
    const Samples ramp = Clip({0.1f, 0.2f, 0.3f, 0.4f});
    struct Case {
        const char* what;
        float volume, pitch;
        bool loop;
        std::vector<float> want;  // ten frames
        // Ten frames outlast the slowest clip that ends, half speed with eight frames, so only
        // looping and held voices are still playing.
        bool playingAfter;
    };
    // The read position starts at 0 and moves by the pitch each frame. At half speed frame 1 reads
    // position 0.5, midway between 0.1 and 0.2, giving 0.15. Frame 7 reads 3.5: midway between 0.4
    // and silence is 0.2, but when looping the neighbour is the first sample, giving 0.25. A pitch
    // of 10 is held to 3, so the positions are 0 and 3 and the clip is over.
    const Case cases[] = {
        {"once", 1, 1, false, {0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0, 0, 0, 0}, false},
        {"half volume", 0.5f, 1, false, {0.05f, 0.1f, 0.15f, 0.2f, 0, 0, 0, 0, 0, 0}, false},
        {"looping", 1, 1, true, {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f}, true},
        {"double speed", 1, 2, false, {0.1f, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        // Half speed lands between samples; past the end a clip fades towards silence.
        {"half speed", 1, 0.5f, false, {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.2f, 0, 0}, false},
        {"half speed looping",
         1,
         0.5f,
         true,
         {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.25f, 0.1f, 0.15f},
         true},
        {"backwards", 1, -1, false, {0.4f, 0.3f, 0.2f, 0.1f, 0, 0, 0, 0, 0, 0}, false},
        {"backwards looping",
         1,
         -1,
         true,
         {0.4f, 0.3f, 0.2f, 0.1f, 0.4f, 0.3f, 0.2f, 0.1f, 0.4f, 0.3f},
         true},
        {"held still", 1, 0, false, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, true},
        // Values the scene should never send are made safe rather than passed on.
        {"pitch beyond 3", 1, 10, false, {0.1f, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"volume beyond 1", 4, 1, false, {0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        mixer.Play(Request(7, ramp, c.volume, c.pitch, c.loop));
        ExpectSamples(Mono(mixer, 10), c.want, c.what);
        EXPECT_EQ(mixer.IsPlaying(7), c.playingAfter) << c.what;
    }
}

TEST(AudioMixer, SumsSourcesIntoEveryChannelWithinFullScale) {
    AudioMixer mixer;
    mixer.Play(Request(1, Clip({0.25f, 0.5f, 0.75f})));
    mixer.Play(Request(2, Clip({0.25f, 0.75f, 0.75f})));
    mixer.Play(Request(3, Clip({-0.25f, -0.25f, 0.75f})));
    std::vector<float> stereo(6, -9.0f);
    mixer.Mix(stereo.data(), 3, 2);
    // Each frame's sum is written to both channels: 0.25 + 0.25 - 0.25 = 0.25, then 0.5 + 0.75 -
    // 0.25 = 1, then 2.25, which is clamped to 1.
    ExpectSamples(stereo, {0.25f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f}, "three sources, clamped");
    // Three frames use up the clips exactly, and the voices are free as soon as that call returns.
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

TEST(AudioMixer, PlayingASourceAgainCutsItOffAndStopSilencesOnlyThatSource) {
    AudioMixer mixer;
    const Samples first = Clip({1, 1, 1, 1, 1, 1});
    const Samples second = Clip({0.5f, 0.5f});
    mixer.Play(Request(1, first, 0.5f));
    mixer.Play(Request(2, Clip({0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}), 1, 1, true));
    Mono(mixer, 2);

    // The same source starts over with the new clip and hands back the old one.
    Samples handedBack = mixer.Play(Request(1, second));
    EXPECT_EQ(handedBack, first);
    EXPECT_EQ(mixer.PlayingCount(), 2);
    // The new clip adds 0.5 to the loop's 0.25 for its two samples, then the loop is alone.
    // Anything left of the first clip would raise the third frame.
    ExpectSamples(Mono(mixer, 3), {0.75f, 0.75f, 0.25f}, "restarted source over the loop");

    EXPECT_EQ(mixer.Stop(2).get() != nullptr, true);
    EXPECT_EQ(mixer.Stop(2), nullptr) << "a second stop has nothing to hand back";
    ExpectSamples(Mono(mixer, 2), {0, 0}, "stopped");
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

TEST(AudioMixer, MutedSourcesKeepTheirPlaceAndAdjustGlidesTheVolume) {
    AudioMixer mixer;
    mixer.Play(Request(1, Clip({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f})));
    mixer.SetMuted(true);
    ExpectSamples(Mono(mixer, 2), {0, 0}, "muted");
    mixer.SetMuted(false);
    ExpectSamples(Mono(mixer, 2), {0.3f, 0.4f}, "unmuted, two samples on");

    // From full volume to none across the next call, then silence at the new volume.
    mixer.Adjust(1, 0, 1, true);
    // A glide spans one Mix call whatever its length: over two frames the gain is 0.5, then 0.
    ExpectSamples(Mono(mixer, 2), {0.5f * 0.5f, 0.6f * 0}, "gliding down");
    mixer.Adjust(1, 1, 1, true);
    // Over four frames the gain climbs by 0.25 each. The clip has two samples left, so the last
    // two frames come from its start.
    ExpectSamples(Mono(mixer, 4), {0.7f * 0.25f, 0.8f * 0.5f, 0.1f * 0.75f, 0.2f}, "looping now, gliding up");
    EXPECT_TRUE(mixer.IsPlaying(1));
    mixer.Adjust(99, 1, 1, true);  // not playing: nothing to change
    EXPECT_EQ(mixer.PlayingCount(), 1);
}

TEST(AudioMixer, AFullMixerGivesTheOldestVoiceToTheNewSourceAndEmptyClipsTakeNone) {
    AudioMixer mixer;
    const Samples loop = Clip({0.01f});
    // Ids 1 to kMaxVoices fill every voice. Source 100 below is new only as long as kMaxVoices
    // stays under 100.
    for (AudioSourceId id = 1; id <= AudioMixer::kMaxVoices; ++id) mixer.Play(Request(id, loop, 1, 1, true));
    EXPECT_EQ(mixer.PlayingCount(), AudioMixer::kMaxVoices);
    // Restarting source 1 makes source 2 the oldest.
    mixer.Play(Request(1, loop, 1, 1, true));
    // All voices share one clip, so the returned pointer shows only that a voice was displaced;
    // the checks below tell which one.
    EXPECT_EQ(mixer.Play(Request(100, loop, 1, 1, true)), loop);
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_FALSE(mixer.IsPlaying(2));
    EXPECT_TRUE(mixer.IsPlaying(100));

    AudioMixer quiet;
    quiet.Play(Request(5, nullptr));
    quiet.Play(Request(6, Clip({})));
    EXPECT_EQ(quiet.PlayingCount(), 0);
    ExpectSamples(Mono(quiet, 2), {0, 0}, "no samples");
}

TEST(AudioMixer, MusicDucksUnderEffectsAndSwellsBackWhenTheyEnd) {
    AudioMixer mixer;
    AudioPlayRequest music = Request(1, Clip(std::vector<float>(64, 0.5f)), 1, 1, true);
    music.bus = AudioBus::Music;
    mixer.Play(music);
    EXPECT_NEAR(Mono(mixer, 8).back(), 0.5f, 1e-6f) << "alone, the music plays at its volume";

    // A silent effect: what is heard is the music alone, at its ducked level.
    mixer.Play(Request(2, Clip(std::vector<float>(16, 0.0f))));
    std::vector<float> ducked = Mono(mixer, 8);
    EXPECT_NEAR(ducked.back(), 0.5f * AudioMixer::kDuckGain, 1e-6f);
    EXPECT_NEAR(mixer.MusicDuck(), AudioMixer::kDuckGain, 1e-6f);
    for (size_t i = 1; i < ducked.size(); ++i) EXPECT_LE(ducked[i], ducked[i - 1]) << "the dip glides";

    // The effect ends during the next call; the music comes back up gradually, not at once.
    Mono(mixer, 8);
    EXPECT_FALSE(mixer.IsPlaying(2));
    const float after = Mono(mixer, 64).back();
    EXPECT_GT(after, 0.5f * AudioMixer::kDuckGain);
    EXPECT_LT(after, 0.5f);
    for (int i = 0; i < AudioMixer::kDuckReleaseFrames / 64 + 1; ++i) Mono(mixer, 64);
    EXPECT_NEAR(Mono(mixer, 8).back(), 0.5f, 1e-6f);

    // Effects are never ducked, by one another or by the music.
    AudioMixer effects;
    effects.Play(Request(1, Clip(std::vector<float>(64, 0.25f))));
    effects.Play(Request(2, Clip(std::vector<float>(64, 0.25f))));
    EXPECT_NEAR(Mono(effects, 8).back(), 0.5f, 1e-6f);
}

}  // namespace
}  // namespace engine
