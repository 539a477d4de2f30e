/*
 * Checks that property names map to stable non-zero ids and that a material stores one texture
 * offset per id, with the main texture's shortcut reading the same entry.
 */
#include "engine/mesh/material.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MaterialTest, PropertyIdsAreStablePerName) {
    const int main = Material::PropertyToId("_BaseMap");
    EXPECT_EQ(Material::PropertyToId("_BaseMap"), main);
    EXPECT_NE(Material::PropertyToId("_DetailMap"), main);
    EXPECT_EQ(Material::PropertyToId("_DetailMap"), Material::PropertyToId("_DetailMap"));
    EXPECT_NE(main, 0);
}

TEST(MaterialTest, TextureOffsetsAreKeptPerProperty) {
    Material material;
    const int main = Material::PropertyToId(Material::MainTextureProperty);
    const int detail = Material::PropertyToId("_DetailMap");
    EXPECT_EQ(material.GetTextureOffset(detail), glm::vec2(0.0f)) << "unset reads as no offset";

    material.SetTextureOffset(main, {0.25f, 3.5f});
    material.SetTextureOffset(detail, {-1.0f, 0.0f});
    // A second write to the same id must replace the first, not add to it: adding would give (-3,
    // 0.5) instead of (-2, 0.5).
    material.SetTextureOffset(detail, {-2.0f, 0.5f});
    EXPECT_EQ(material.MainTextureOffset(), glm::vec2(0.25f, 3.5f));
    EXPECT_EQ(material.GetTextureOffset(main), glm::vec2(0.25f, 3.5f));
    EXPECT_EQ(material.GetTextureOffset(detail), glm::vec2(-2.0f, 0.5f)) << "the last write wins";
}

}  // namespace
}  // namespace engine
