#include "engine/fx/particle_effect_system.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/fx/particle_effect.h"

namespace engine {
namespace {

// The system lists exactly the live effects through enabling, disabling, hiding and destroying,
// in any order, and hands out one faded billboard per live particle.
TEST(ParticleEffectSystem, ListsTheLiveEffectsAndTheirParticlesAsBillboards) {
    Scene scene;
    ParticleEffect* effects[3];
    {
        auto build = scene.Build();
        for (int i = 0; i < 3; ++i) {
            GameObject& object = scene.CreateObject("Sparkles" + std::to_string(i));
            object.transform().SetPosition({static_cast<float>(i), 0.0f, 0.0f});
            effects[i] = &object.AddComponent<ParticleEffect>();
            effects[i]->count = 5 + i;
            effects[i]->size = 0.1f * static_cast<float>(i + 1);
            effects[i]->colour = {1.0f, 0.5f, 0.0f, 0.8f};
            effects[i]->lifetime = 1.0f;
        }
    }
    ParticleEffectSystem& system = ParticleEffectSystem::Of(scene);
    ASSERT_EQ(system.LiveCount(), 3);
    for (ParticleEffect* e : effects) e->Play();
    scene.Frame(0.25f);

    std::vector<Billboard> billboards{Billboard{}};  // someone else's, kept in front
    system.AppendBillboards(billboards);
    ASSERT_EQ(billboards.size(), 1u + 5 + 6 + 7);
    for (size_t i = 1; i < billboards.size(); ++i) {
        EXPECT_NEAR(billboards[i].colour.w, 0.8f * 0.75f, 0.02f) << "faded a quarter through its life";
        EXPECT_EQ(billboards[i].colour.x, 1.0f);
    }
    EXPECT_FLOAT_EQ(billboards[1].size, 0.1f);

    // Taking the first out moves the last into its place; both must stay findable.
    effects[0]->SetEnabled(false);
    effects[2]->gameObject().SetActive(false);
    EXPECT_EQ(system.LiveCount(), 1);
    billboards.clear();
    system.AppendBillboards(billboards);
    EXPECT_EQ(billboards.size(), 6u) << "only the middle effect is left";

    effects[0]->SetEnabled(true);
    effects[2]->gameObject().SetActive(true);
    scene.Destroy(effects[1]->gameObject());
    scene.Frame(0.01f);
    EXPECT_EQ(system.LiveCount(), 2);
    billboards.clear();
    system.AppendBillboards(billboards);
    EXPECT_TRUE(billboards.empty()) << "switching off cleared their particles";
    effects[2]->Play();
    system.AppendBillboards(billboards);
    EXPECT_EQ(billboards.size(), 7u);
    EXPECT_FLOAT_EQ(billboards[0].position.x, 2.0f);
}

}  // namespace
}  // namespace engine
