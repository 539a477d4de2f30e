/*
 * Drives a button press through the event system and checks the click sound and the scale pulse
 * that follow. A press feeds the pointer, runs one frame in which the helper component sets the
 * selection, and then releases. The animator acts when a press meets a selected object tagged as a
 * button. Time advances in fixed small steps, so the scale can be checked at known points of the
 * pulse.
 */
#include "game/helpers/btn_animator.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/fx/audio.h"
#include "engine/fx/audio_recipes.h"
#include "engine/fx/audio_source.h"
#include "engine/ui/event_system.h"
#include "game/managers/audio_manager.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// Stands in for a tap landing on a control: it selects `pick` in Update, after the event system
// has handled the press.
class Selector : public engine::Component {
public:
    engine::GameObject* pick = nullptr;
    void Update() override { engine::EventSystem::Of(scene()).SetSelected(pick); }
};

class BtnAnimatorTest : public testing::GameFixture {
protected:
    static constexpr float kStep = 0.01f;

    void SetUp() override {
        engine::Scene& s = NewScene();
        // Half a second of tone outlasts the single frame of a press, so the sound is still
        // playing when the tests look.
        engine::Audio::Of(s).SetRecipes(engine::AudioRecipes::Parse(
            R"({"click": [{"wave": "Sine", "frequency": 880, "duration": 0.5}]})", "button test recipes"));
        auto build = s.Build();
        engine::GameObject& audio = s.CreateObject("Audio");
        click = &s.CreateObject("Click", &audio.transform()).AddComponent<engine::AudioSource>();
        // The animator's click is looked up among these sounds, so the entry has to exist before
        // the first press.
        audio.AddComponent<AudioManager>().sounds = {
            Sounds{"Btn", engine::AudioClip{"click"}, *click, 0.5f, 1.0f, false}};
        animator = &s.CreateObject("Buttons").AddComponent<BtnAnimator>();
        animator->animateDelay = 0.1f;
        animator->scaleDecrement = 0.8f;
        // Linear easing makes the expected scale a simple proportion of the time passed.
        animator->animateEase = engine::Ease::Linear;
        selector = &s.CreateObject("Selector").AddComponent<Selector>();
        button = &s.CreateObject("Play");
        button->SetTag("Button");
        plain = &s.CreateObject("Sign");
    }
    void Press() {
        engine::EventSystem& events = engine::EventSystem::Of(*scene);
        events.FeedPointer(true, {10, 10});
        engine::EngineLoop::RunFrames(*scene, 1, kStep);
        // Released after the frame, so the next call is a new press and not a held pointer.
        events.FeedPointer(false, {10, 10});
    }
    static float Scale(const engine::GameObject& o) { return o.transform().LocalScale().x; }
    void Run(double seconds) { engine::EngineLoop::RunSeconds(*scene, seconds, kStep); }

    engine::AudioSource* click = nullptr;
    BtnAnimator* animator = nullptr;
    Selector* selector = nullptr;
    engine::GameObject* button = nullptr;
    engine::GameObject* plain = nullptr;
};

// Down to scaleDecrement in animateDelay and back in as long; a second press inside the pulse
// starts it over from scale 1.
TEST_F(BtnAnimatorTest, APressOnATaggedButtonClicksAndPulsesAndAgainRestartsFromFullSize) {
    selector->pick = button;
    Press();
    EXPECT_TRUE(click->IsPlaying()) << "the click sound";
    Run(0.05);
    // Half of the 0.1 s way from 1 to 0.8 is 0.9; the tolerance covers a frame of 0.01 s, worth
    // 0.02 of scale.
    EXPECT_NEAR(Scale(*button), 0.9f, 0.03f) << "halfway down";
    Run(0.05);
    EXPECT_NEAR(Scale(*button), 0.8f, 0.03f);
    Run(0.03);
    // About 0.8 + 0.2 x 0.3 = 0.86, well short of full size, so a restart can be told from a pulse
    // that carries on.
    ASSERT_LT(Scale(*button), 0.9f) << "still on the way back";

    // The first click would still be sounding here; stopping it means that playback after the next
    // press comes from that press.
    click->Stop();
    Press();
    EXPECT_TRUE(click->IsPlaying());
    engine::EngineLoop::RunFrames(*scene, 1, kStep);
    // One step into a new pulse gives about 0.98, whereas the old one would still be near 0.9.
    EXPECT_GT(Scale(*button), 0.97f) << "restarted from full size";
    Run(0.09);
    EXPECT_NEAR(Scale(*button), 0.8f, 0.03f) << "a whole new pulse: down again";
    // Twice the 0.1 s return, which leaves time for the pulse to finish.
    Run(0.2);
    EXPECT_NEAR(Scale(*button), 1.0f, 1e-4f) << "back to full size after both halves";
}

TEST_F(BtnAnimatorTest, APressWithoutATaggedButtonSelectedDoesNothing) {
    // The cast gives both list entries the same pointer type, which a bare nullptr would not.
    for (engine::GameObject* pick : {static_cast<engine::GameObject*>(nullptr), plain}) {
        SCOPED_TRACE(pick ? "untagged" : "nothing selected");
        selector->pick = pick;
        Press();
        Run(0.05);
        EXPECT_FALSE(click->IsPlaying());
        EXPECT_EQ(Scale(*plain), 1.0f);
    }
    // A selected button without a press does nothing either.
    selector->pick = button;
    // No pointer is fed here, so the selection alone has to leave the button silent and at full
    // size.
    Run(0.2);
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_EQ(Scale(*button), 1.0f);
}

}  // namespace
}  // namespace game
