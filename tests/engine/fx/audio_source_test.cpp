#include "engine/fx/audio_source.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"

namespace engine {
namespace {

using Kind = NullAudioDevice::CallKind;

// Clips of known length, so the tests do not depend on how the game's sounds are tuned.
constexpr const char* kRecipes = R"({
    "half":    [{"wave": "Sine", "frequency": 440, "duration": 0.5}],
    "quarter": [{"wave": "Square", "frequency": 880, "duration": 0.25}]
})";

// Declaration order matters: audio is looked up from the scene and device from audio, so the scene
// has to be constructed first.
struct Fixture {
    Scene scene;
    GameObject* speaker;
    AudioSource* source;
    Audio& audio = Audio::Of(scene);
    // Bound once, to the device the scene starts with. It does not follow a later SetDevice, so a
    // test that swaps devices needs its own reference.
    NullAudioDevice& device = *audio.NullDevice();

    Fixture() {
        audio.SetRecipes(AudioRecipes::Parse(kRecipes, "test recipes"));
        auto build = scene.Build();
        speaker = &scene.CreateObject("Speaker");
        source = &speaker->AddComponent<AudioSource>();
    }
    // Only sets fields. They take effect at the next Play, or on a following frame if the source
    // is already playing.
    void Set(const char* clip, float volume, float pitch, bool loop) {
        source->clip = AudioClip{clip};
        source->volume = volume;
        source->pitch = pitch;
        source->loop = loop;
    }
};

TEST(AudioSource, PlayWhilePlayingCutsOffAndRestartsWithTheNewSettings) {
    Fixture f;
    f.Set("half", 0.5f, 1, false);
    f.source->Play();
    EngineLoop::RunSeconds(f.scene, 0.3);
    EXPECT_TRUE(f.source->IsPlaying());
    EXPECT_NEAR(f.source->PlaybackTime(), 0.3f, 0.02f);

    f.Set("quarter", 0.8f, 1.5f, true);
    f.source->Play();
    EXPECT_EQ(f.source->PlaybackTime(), 0.0f);

    auto plays = f.device.Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "half");
    // Half a second at 44100 samples per second is 22050, and the quarter-second clip gives 11025.
    // Pitch does not alter the count, because the device receives it separately.
    EXPECT_EQ(plays[0].sampleCount, 22050u);
    EXPECT_EQ(plays[0].volume, 0.5f);
    EXPECT_EQ(plays[0].pitch, 1.0f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[1].clip, "quarter");
    EXPECT_EQ(plays[1].sampleCount, 11025u);
    EXPECT_EQ(plays[1].volume, 0.8f);
    EXPECT_EQ(plays[1].pitch, 1.5f);
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[0].source, f.source->DeviceId());
    EXPECT_EQ(plays[1].source, f.source->DeviceId());

    // The restart counts from the new start: the old clip's 0.3 s are gone.
    EngineLoop::RunSeconds(f.scene, 0.1);
    // Playback time is measured within the clip, not in elapsed time: 0.1 s at pitch 1.5 is 0.15
    // s. That is still short of the clip's 0.25 s, so the loop has not wrapped.
    EXPECT_NEAR(f.source->PlaybackTime(), 0.15f, 0.03f);
}

TEST(AudioSource, NonLoopingClipStopsAfterItsLengthOverPitchInRealTime) {
    struct Case {
        const char* clip;
        float pitch;
        float timeScale;
        double seconds;  // until it stops
    };
    // A half-second clip at pitch 2 or -2 takes 0.25 s, and a quarter-second clip at pitch 0.5
    // takes 0.5 s. The last two cases slow or freeze game time and must still take the full 0.5 s.
    for (Case c : {Case{"half", 1, 1, 0.5}, Case{"half", 2, 1, 0.25}, Case{"half", -2, 1, 0.25},
                   Case{"quarter", 0.5f, 1, 0.5}, Case{"half", 1, 0.25f, 0.5}, Case{"half", 1, 0, 0.5}}) {
        Fixture f;
        f.scene.GetTime().timeScale = c.timeScale;
        f.Set(c.clip, 1, c.pitch, false);
        f.source->Play();
        // Looks 0.05 s before the expected end and, after the next run, 0.05 s past it, which
        // leaves room for frames that do not land on the end exactly.
        EngineLoop::RunSeconds(f.scene, c.seconds - 0.05);
        EXPECT_TRUE(f.source->IsPlaying()) << c.clip << " pitch " << c.pitch << " time scale " << c.timeScale;
        EngineLoop::RunSeconds(f.scene, 0.1);
        EXPECT_FALSE(f.source->IsPlaying())
            << c.clip << " pitch " << c.pitch << " time scale " << c.timeScale;
        EXPECT_EQ(f.device.Calls().back().kind, Kind::Play);  // the device ends it by itself
    }

    Fixture looping;
    looping.Set("quarter", 1, 1, true);
    looping.source->Play();
    EngineLoop::RunSeconds(looping.scene, 1.1);
    EXPECT_TRUE(looping.source->IsPlaying());
    // In 1.1 s the 0.25 s clip goes round four times and is 0.1 s into the fifth.
    EXPECT_NEAR(looping.source->PlaybackTime(), 0.1f, 0.02f);

    // Pitch 0 holds the clip still rather than dividing by zero.
    Fixture held;
    held.Set("half", 1, 0, false);
    held.source->Play();
    EngineLoop::RunSeconds(held.scene, 1);
    EXPECT_TRUE(held.source->IsPlaying());
    EXPECT_EQ(held.source->PlaybackTime(), 0.0f);
}

TEST(AudioSource, TwoSourcesPlayApartAndStoppingOneLeavesTheOther) {
    Fixture f;
    AudioSource* other;
    {
        auto build = f.scene.Build();
        other = &f.scene.CreateObject("Other").AddComponent<AudioSource>();
        other->clip = AudioClip{"half"};
    }
    f.Set("half", 1, 1, true);
    f.source->Play();
    other->Play();
    EXPECT_NE(f.source->DeviceId(), other->DeviceId());
    f.source->Stop();
    f.source->Stop();  // a second Stop has nothing to stop
    EngineLoop::RunFrames(f.scene, 3);
    EXPECT_FALSE(f.source->IsPlaying());
    EXPECT_TRUE(other->IsPlaying());
    int stops = 0;
    for (auto& call : f.device.Calls())
        if (call.kind == Kind::Stop) {
            ++stops;
            EXPECT_EQ(call.source, f.source->DeviceId());
        }
    // Two Stop calls on the source produce one call to the device, and the other source's id never
    // appears in a stop.
    EXPECT_EQ(stops, 1);
}

TEST(AudioSource, DisablingOrDestroyingStopsAndADisabledSourceRefusesToPlay) {
    Fixture f;
    f.Set("half", 1, 1, true);
    f.source->Play();
    f.speaker->SetActive(false);
    EXPECT_FALSE(f.source->IsPlaying());
    EXPECT_EQ(f.device.Calls().back().kind, Kind::Stop);

    Log::Capture log;
    f.source->Play();
    f.source->Play();
    EXPECT_EQ(f.device.Plays().size(), 1u);
    EXPECT_FALSE(f.source->IsPlaying());
    // Both refused plays together give a single warning, and it names the object so that the
    // source can be found in the scene.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Speaker"));

    // Enabling a play-on-awake source starts it.
    f.source->playOnAwake = true;
    f.speaker->SetActive(true);
    EXPECT_TRUE(f.source->IsPlaying());
    // One play from the start of the test and one from enabling; the two refused ones never
    // reached the device.
    EXPECT_EQ(f.device.Plays().size(), 2u);

    // Read before the object is destroyed, because the source may not be touched afterwards.
    AudioSourceId id = f.source->DeviceId();
    f.scene.Destroy(*f.speaker);
    EngineLoop::RunFrames(f.scene, 2);  // the system drops the destroyed source from its list
    EXPECT_EQ(f.device.Calls().back().kind, Kind::Stop);
    EXPECT_EQ(f.device.Calls().back().source, id);
}

TEST(AudioSource, ChangesWhilePlayingReachTheDeviceClampedAndMuteIsPassedOn) {
    Fixture f;
    f.Set("half", 0.5f, 1, true);
    f.source->Play();
    EngineLoop::RunFrames(f.scene, 1);
    EXPECT_EQ(f.device.Calls().back().kind, Kind::Play);  // nothing changed, nothing sent

    f.source->volume = 1.7f;
    f.source->pitch = -5;
    EngineLoop::RunFrames(f.scene, 2);
    const auto& adjust = f.device.Calls().back();
    ASSERT_EQ(adjust.kind, Kind::Adjust);
    // The device gets values held to its range, 1.7 as 1 and -5 as -3.
    EXPECT_EQ(adjust.volume, 1.0f);
    EXPECT_EQ(adjust.pitch, -3.0f);
    // Two frames ran after the change but only one Adjust joined the Play: a value already sent is
    // not sent again, even while the field stays out of range.
    EXPECT_EQ(f.device.TotalCalls(), 2u);

    f.audio.SetMuted(true);
    EXPECT_TRUE(f.device.IsMuted());
    // Muting silences the device without stopping sources, so they keep their place.
    EXPECT_TRUE(f.source->IsPlaying());
}

TEST(AudioSource, ClipWithoutRecipeWarnsOncePlaysSilenceAndEnds) {
    Fixture f;
    Log::Capture log;
    f.Set("missing", 1, 1, false);
    f.source->Play();
    f.source->Play();
    // The warning is given once for the clip, not once per Play, although both plays reach the
    // device with no samples.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("missing"));
    ASSERT_EQ(f.device.Plays().size(), 2u);
    EXPECT_EQ(f.device.Plays()[0].sampleCount, 0u);
    EngineLoop::RunFrames(f.scene, 2);
    EXPECT_FALSE(f.source->IsPlaying());

    // A bad recipe file keeps the table there was.
    EXPECT_FALSE(f.audio.LoadRecipes("/nonexistent/recipes.json"));
    EXPECT_TRUE(log.Contains("/nonexistent/recipes.json"));
    // Asks for a clip from the table loaded by the fixture, which would have no such length if the
    // failed load had emptied it.
    EXPECT_NEAR(f.audio.ClipLength(AudioClip{"half"}), 0.5f, 1e-4f);
}

TEST(Audio, AnotherDeviceGetsClipsAtItsRateAndStopsWhatPlayedBefore) {
    struct SlowDevice : NullAudioDevice {
        // Only the rate differs; the recording of calls is inherited, so the test can inspect this
        // device like the usual one.
        int SampleRate() const override { return 8000; }
    };
    Fixture f;
    f.Set("half", 1, 1, true);
    f.source->Play();
    auto slow = std::make_unique<SlowDevice>();
    // Taken before the move, since the pointer is empty once audio owns the device.
    SlowDevice& device = *slow;
    f.audio.SetDevice(std::move(slow));
    EXPECT_EQ(f.audio.NullDevice(), &device);
    EXPECT_FALSE(f.source->IsPlaying());
    f.source->Play();
    ASSERT_EQ(device.Plays().size(), 1u);
    // Half a second at 8000 per second is 4000 samples, so the clip was made anew rather than
    // reused at the first device's rate.
    EXPECT_EQ(device.Plays()[0].sampleCount, 4000u);
}

TEST(Audio, MusicLoopsOnItsOwnVoiceUntilTurnedOffAndWaitsForItsRecipe) {
    Scene scene;
    Audio& audio = Audio::Of(scene);
    NullAudioDevice& device = *audio.NullDevice();
    auto musicCalls = [&](Kind kind) {
        int n = 0;
        for (const NullAudioDevice::Call& c : device.Calls())
            if (c.source == Audio::kMusicSource && c.kind == kind) ++n;
        return n;
    };

    // Asked for before the recipes are loaded, it starts once they are.
    audio.SetMusic(AudioClip{"half"}, 0.4f, true);
    EXPECT_FALSE(audio.IsMusicPlaying());
    audio.SetRecipes(AudioRecipes::Parse(kRecipes, "test recipes"));
    ASSERT_TRUE(audio.IsMusicPlaying());
    ASSERT_EQ(device.Plays().size(), 1u);
    const NullAudioDevice::Call play = device.Plays()[0];
    EXPECT_EQ(play.source, Audio::kMusicSource);
    EXPECT_EQ(play.bus, AudioBus::Music);
    EXPECT_TRUE(play.loop);
    EXPECT_EQ(play.volume, 0.4f);
    EXPECT_EQ(play.sampleCount, 22050u);

    // The same again changes nothing; a new volume glides on the playing voice.
    audio.SetMusic(AudioClip{"half"}, 0.4f, true);
    audio.SetMusic(AudioClip{"half"}, 0.8f, true);
    EXPECT_EQ(device.Plays().size(), 1u);
    EXPECT_EQ(musicCalls(Kind::Adjust), 1);
    EXPECT_EQ(device.Calls().back().volume, 0.8f);

    // Off stops the voice; on again starts the loop afresh; another clip replaces it.
    audio.SetMusic(AudioClip{"half"}, 0.8f, false);
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_EQ(musicCalls(Kind::Stop), 1);
    audio.SetMusic(AudioClip{"half"}, 0.8f, false);
    EXPECT_EQ(musicCalls(Kind::Stop), 1) << "nothing to stop twice";
    audio.SetMusic(AudioClip{"half"}, 0.8f, true);
    audio.SetMusic(AudioClip{"quarter"}, 0.8f, true);
    EXPECT_EQ(musicCalls(Kind::Stop), 2);
    ASSERT_EQ(device.Plays().size(), 3u);
    EXPECT_EQ(device.Plays().back().clip, "quarter");

    // Effects stay on their own bus, and a new device picks the loop up.
    auto next = std::make_unique<NullAudioDevice>();
    NullAudioDevice& second = *next;
    audio.SetDevice(std::move(next));
    ASSERT_EQ(second.Plays().size(), 1u);
    EXPECT_EQ(second.Plays()[0].source, Audio::kMusicSource);
}

}  // namespace
}  // namespace engine
