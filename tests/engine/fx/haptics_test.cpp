/*
 * Switching haptics off suppresses pulses but not the count of requests: of four impacts the third
 * comes while disabled, so the test ends at three pulses and four requests, both counters
 * surviving the toggles.
 */
#include "engine/fx/haptics.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"

namespace engine {
namespace {

TEST(Haptics, CountsPulsesDeliveredOnlyWhileEnabled) {
    Scene scene;
    Haptics& haptics = Haptics::Of(scene);
    EXPECT_EQ(&haptics, &Haptics::Of(scene));
    EXPECT_TRUE(haptics.IsEnabled());

    haptics.RigidImpact();
    haptics.RigidImpact();
    haptics.SetEnabled(false);
    haptics.RigidImpact();
    EXPECT_EQ(haptics.PulseCount(), 2);
    EXPECT_EQ(haptics.RequestCount(), 3);

    haptics.SetEnabled(true);
    haptics.RigidImpact();
    EXPECT_EQ(haptics.PulseCount(), 3);
    EXPECT_EQ(haptics.RequestCount(), 4);
}

}  // namespace
}  // namespace engine
