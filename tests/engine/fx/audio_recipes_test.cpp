#include "engine/fx/audio_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

float Peak(const std::vector<float>& pcm) {
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::abs(s));
    return peak;
}

float Rms(const std::vector<float>& pcm) {
    // Summed in double so that many small squares are not lost to rounding; an empty buffer gives
    // 0 instead of a division by zero.
    double sum = 0;
    for (float s : pcm) sum += static_cast<double>(s) * s;
    return pcm.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(pcm.size())));
}

// Counts one crossing per cycle, from a sample below 0 to one at or above it. A wave that begins
// at 0 has no sample before its first rise, so that rise is not counted and n cycles can give n -
// 1.
int UpwardCrossings(const std::vector<float>& pcm) {
    int n = 0;
    for (size_t i = 1; i < pcm.size(); ++i) n += pcm[i - 1] < 0 && pcm[i] >= 0;
    return n;
}

AudioTone Tone(Waveform wave, float frequency, float duration) {
    AudioTone t;
    t.wave = wave;
    t.frequency = frequency;
    // Equal start and end frequencies make a steady tone; a test that wants a sweep overwrites the
    // end afterwards.
    t.endFrequency = frequency;
    t.duration = duration;
    return t;
}

TEST(AudioRecipes, EveryGameSoundSynthesisesAudiblePcmOfItsLength) {
    AudioRecipes table = AudioRecipes::LoadFile(std::string(BREADSHOP_ASSETS_DIR) + "/sounds/recipes.json");
    for (const char* name : {"pick", "coins", "coins_out", "order", "unlock", "upgrade", "click"}) {
        const AudioRecipe* r = table.Find(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_GT(r->Length(), 0.01f) << name;
        EXPECT_LT(r->Length(), 2.0f) << name << " is too long for a feedback sound";
        for (int rate : {22050, 44100}) {
            std::vector<float> pcm = Synthesize(*r, rate);
            // Within a sample: a length on a half sample rounds either way.
            EXPECT_NEAR(static_cast<double>(pcm.size()), static_cast<double>(r->Length()) * rate, 1.0)
                << name << " at " << rate;
            EXPECT_LE(Peak(pcm), 1.0f) << name;
            EXPECT_GT(Rms(pcm), 0.02f) << name << " is (nearly) silent";
            // The same recipe and rate must give identical samples, so synthesis may not depend on
            // anything that varies between calls.
            EXPECT_EQ(pcm, Synthesize(*r, rate)) << name << " differs between two syntheses";
        }
    }
}

TEST(AudioRecipes, TheMusicLoopsWithoutAClick) {
    AudioRecipes table = AudioRecipes::LoadFile(std::string(BREADSHOP_ASSETS_DIR) + "/sounds/recipes.json");
    const AudioRecipe* music = table.Find("music");
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->Length(), 8.0f) << "too short a loop to listen to for long";
    std::vector<float> pcm = Synthesize(*music, 22050);
    EXPECT_GT(Rms(pcm), 0.05f);
    EXPECT_LE(Peak(pcm), 1.0f);
    // Played round, the last sample runs into the first: both ends must be near silence.
    ASSERT_GT(pcm.size(), 2u);
    EXPECT_LT(std::abs(pcm.back()), 0.02f);
    EXPECT_LT(std::abs(pcm.front()), 0.02f);
}

TEST(AudioRecipes, WavesRunAtTheirFrequency) {
    struct Case {
        Waveform wave;
        float from;
        float to;
        int cycles;  // in one second
    };
    // With a duration of one second the cycle count equals the frequency. The last case sweeps
    // evenly from 200 to 600, which averages 400 and so gives 400 cycles.
    for (Case c : {Case{Waveform::Sine, 441, 441, 441}, Case{Waveform::Square, 300, 300, 300},
                   Case{Waveform::Triangle, 250, 250, 250}, Case{Waveform::Saw, 500, 500, 500},
                   Case{Waveform::Sine, 200, 600, 400}}) {
        AudioRecipe r;
        r.tones.push_back(Tone(c.wave, c.from, 1));
        r.tones.back().endFrequency = c.to;
        std::vector<float> pcm = Synthesize(r, 44100);
        // The tolerance of 2 covers the crossings that can be missed at either end of the buffer.
        EXPECT_NEAR(UpwardCrossings(pcm), c.cycles, 2)
            << EnumToString(c.wave) << " " << c.from << "-" << c.to;
    }
}

TEST(AudioRecipes, TonesStartOnTimeFadeInAndOutAndLoudMixesAreScaledDown) {
    AudioRecipe r;
    r.tones.push_back(Tone(Waveform::Square, 200, 0.2f));
    r.tones.back().start = 0.1f;
    r.tones.back().volume = 1;
    r.tones.push_back(Tone(Waveform::Square, 200, 0.2f));
    r.tones.back().start = 0.1f;
    r.tones.back().volume = 1;
    const int rate = 10000;
    std::vector<float> pcm = Synthesize(r, rate);
    // Both tones start at 0.1 s and last 0.2 s, so they overlap: 1000 silent samples and 2000
    // sounding ones at this rate.
    ASSERT_EQ(pcm.size(), 3000u);
    EXPECT_EQ(Peak(std::vector<float>(pcm.begin(), pcm.begin() + 1000)), 0.0f);  // silent before its start
    EXPECT_EQ(pcm[1000], 0.0f);                                                  // the attack starts at 0
    EXPECT_LT(std::abs(pcm.back()), 0.01f);                                      // the release ends near 0
    // Two full-volume squares add up to 2; the mix is scaled to peak at 1.
    EXPECT_LE(Peak(pcm), 1.0f);
    // The lower bound shows that the mix is turned down only as far as full scale requires.
    EXPECT_GT(Peak(pcm), 0.99f);

    // A rate of 0 and a recipe without tones both give an empty buffer rather than an error.
    EXPECT_TRUE(Synthesize(r, 0).empty());
    EXPECT_TRUE(Synthesize(AudioRecipe{}, 44100).empty());
}

TEST(AudioRecipes, BadFilesNameTheFileRecipeToneAndField) {
    struct Case {
        const char* json;
        // Each of these must appear somewhere in the message. Tones are counted from 1, so a
        // mistake in the second array element is reported as tone 2.
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {"{ nope", {"sounds.json", "not valid JSON"}},
        {"[1, 2]", {"sounds.json", "expected an object"}},
        {R"({"pick": {}})", {"recipe \"pick\"", "list of tones"}},
        {R"({"pick": []})", {"recipe \"pick\"", "no tones"}},
        {R"({"pick": [{"wave": "Sine", "duration": 0.1}]})", {"tone 1", "\"frequency\""}},
        {R"({"pick": [{"wave": "Sine", "frequency": 440, "duration": 0.1},
                      {"wave": "Hum", "frequency": 440, "duration": 0.1}]})",
         {"recipe \"pick\", tone 2, field \"wave\"", "Hum"}},
        {R"({"a": [{"wave": "Sine", "frequency": 440, "duration": -1}]})", {"field \"duration\"", "outside"}},
        {R"({"a": [{"wave": "Sine", "frequency": 440, "duration": 0}]})", {"field \"duration\"", "above 0"}},
        {R"({"a": [{"wave": "Sine", "frequency": 440, "duration": 60}]})", {"field \"duration\""}},
        {R"({"a": [{"wave": "Sine", "frequency": 440, "duration": 0.1, "volume": 2}]})",
         {"field \"volume\""}},
        {R"({"a": [{"wave": "Sine", "frequency": "high", "duration": 0.1}]})",
         {"field \"frequency\"", "number"}},
        {R"({"a": [{"wave": "Sine", "frequency": 440, "duration": 0.1, "freq": 3}]})",
         {"field \"freq\"", "unknown field"}},
    };
    for (const Case& c : cases) {
        try {
            AudioRecipes::Parse(c.json, "sounds.json");
            // Reached only when Parse accepted the text. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const AudioRecipeError& e) {
            std::string message = e.what();
            // Searching backwards from position 0 can match only at the very start, so the message
            // has to begin with the file name.
            EXPECT_EQ(message.rfind("sounds.json", 0), 0u) << message;
            for (const std::string& f : c.fragments) EXPECT_NE(message.find(f), std::string::npos) << message;
        }
    }
    EXPECT_THROW(AudioRecipes::LoadFile("/nonexistent/recipes.json"), AudioRecipeError);
}

TEST(AudioRecipes, OptionalFieldsDefault) {
    AudioRecipes table =
        AudioRecipes::Parse(R"({"beep": [{"wave": "Triangle", "frequency": 500, "duration": 0.2}]})", "test");
    const AudioRecipe* r = table.Find("beep");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->tones.size(), 1u);
    // An omitted end frequency follows the tone's own frequency instead of a fixed default, which
    // keeps the tone steady.
    EXPECT_EQ(r->tones[0].endFrequency, 500.0f);
    EXPECT_EQ(r->tones[0].start, 0.0f);
    // Compared with a fresh tone, so the default volume can be changed without touching this test.
    EXPECT_EQ(r->tones[0].volume, AudioTone{}.volume);
    EXPECT_EQ(table.Find("boop"), nullptr);
}

}  // namespace
}  // namespace engine
