#include "game/managers/audio_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/engine_loop.h"
#include "engine/fx/audio.h"
#include "engine/fx/audio_source.h"
#include "game/managers/shop_events.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class AudioManagerTest : public testing::GameFixture {
protected:
    AudioManager* audio = nullptr;
    engine::AudioSource* shared = nullptr;
    engine::AudioSource* own = nullptr;

    // Two sources: "Pick" and "Order" share one, "AddCoins" has its own.
    void MakeTable() {
        engine::Scene& s = NewScene();
        // The clip names in the table below refer to these recipes; pick-late differs from pick
        // only in name, which is enough to tell the rows apart in the list of plays.
        engine::Audio::Of(s).SetRecipes(engine::AudioRecipes::Parse(
            R"({"pick": [{"wave": "Sine", "frequency": 440, "duration": 1}],
                "pick-late": [{"wave": "Sine", "frequency": 440, "duration": 1}],
                "coins": [{"wave": "Sine", "frequency": 660, "duration": 1}],
                "order": [{"wave": "Sine", "frequency": 880, "duration": 1}]})",
            "test recipes"));
        auto build = s.Build();
        engine::GameObject& o = s.CreateObject("Audio");
        shared = &s.CreateObject("Shared", &o.transform()).AddComponent<engine::AudioSource>();
        own = &s.CreateObject("Own", &o.transform()).AddComponent<engine::AudioSource>();
        audio = &o.AddComponent<AudioManager>();
        // A row gives name, clip, source, volume, pitch and loop. Pick appears twice, with a
        // different clip and source in the second row, so playing the wrong one would show.
        audio->sounds = {
            Sounds{"Pick", engine::AudioClip{"pick"}, shared, 0.8f, 1.2f, true},
            Sounds{"AddCoins", engine::AudioClip{"coins"}, own, 0.4f, 0.9f, false},
            Sounds{"Pick", engine::AudioClip{"pick-late"}, own, 1.0f, 1.0f, false},
            Sounds{"Order", engine::AudioClip{"order"}, shared, 0.6f, 1.0f, false},
        };
    }

    std::vector<engine::NullAudioDevice::Call> Plays() {
        return engine::Audio::Of(GetScene()).NullDevice()->Plays();
    }
};

TEST_F(AudioManagerTest, TheFirstRowOfANamePlaysWithItsSettingsAndAnUnknownNameIsSilent) {
    MakeTable();
    audio->PlaySound("Pick");
    audio->PlaySound("pick");  // names are case-sensitive
    audio->PlaySound("Missing");
    audio->PlaySound("");

    auto plays = Plays();
    // Four requests leave one play, so the other three neither started a sound nor fell back to
    // another row.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "pick");
    EXPECT_EQ(plays[0].source, shared->DeviceId());
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.2f);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_TRUE(shared->IsPlaying());
    EXPECT_FALSE(own->IsPlaying());
}

TEST_F(AudioManagerTest, ARowOnASharedSourceCutsOffWhatItWasPlaying) {
    MakeTable();
    audio->PlaySound("Pick");
    audio->PlaySound("AddCoins");
    engine::EngineLoop::RunFrames(GetScene(), 3);
    // The sound must have advanced, or the check for 0 after the switch would not prove a restart.
    ASSERT_GT(shared->PlaybackTime(), 0.0f);

    audio->PlaySound("Order");
    EXPECT_TRUE(shared->IsPlaying());
    EXPECT_EQ(shared->clip, engine::AudioClip{"order"});
    EXPECT_FALSE(shared->loop);
    EXPECT_FLOAT_EQ(shared->volume, 0.6f);
    EXPECT_FLOAT_EQ(shared->PlaybackTime(), 0.0f);
    EXPECT_TRUE(own->IsPlaying());  // the other source plays on

    auto plays = Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[2].clip, "order");
    EXPECT_EQ(plays[2].source, shared->DeviceId());
}

TEST_F(AudioManagerTest, EachServeOfEitherKindPlaysOrderOnceWhileEnabled) {
    MakeTable();
    auto orders = [&] {
        auto plays = Plays();
        return std::count_if(plays.begin(), plays.end(), [](const auto& p) { return p.clip == "order"; });
    };
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(orders(), 1);
    ShopEvents::Of(*scene).DriveThurCustomerServed();
    EXPECT_EQ(orders(), 2);

    // Off and on again: still once per serve, never twice.
    audio->SetEnabled(false);
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(orders(), 2);
    audio->SetEnabled(true);
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(orders(), 3);
}

}  // namespace
}  // namespace game
