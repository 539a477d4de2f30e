#include "game/helpers/tower_display.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/ui/label.h"

namespace game {

namespace {
// Over the top item's middle, so the number stands clear of the tower.
constexpr float kBadgeLift = 0.35f;
// "×" in UTF-8.
constexpr const char* kTimes = "\xC3\x97";
}  // namespace

std::string TowerDisplay::CheckCap(const int32_t& value) {
    return value < 0 ? "must be 0 (every item drawn) or more" : std::string();
}

void TowerDisplay::ItemJoined(engine::GameObject& item, std::size_t index, int32_t cap) {
    engine::MeshRenderer::SetVisibleInTree(item, cap <= 0 || index < static_cast<std::size_t>(cap));
}

void TowerDisplay::ItemLeft(engine::GameObject& item) {
    engine::MeshRenderer::SetVisibleInTree(item, true);
}

std::string TowerDisplay::BadgeText(std::size_t count) {
    return kTimes + std::to_string(count);
}

void TowerDisplay::ShowBadge(engine::Label* badge, std::size_t count, int32_t cap,
                             const glm::vec3& topOfDrawn) {
    if (badge == nullptr) return;
    engine::GameObject& object = badge->gameObject();
    const bool over = cap > 0 && count > static_cast<std::size_t>(cap);
    if (object.ActiveSelf() != over) object.SetActive(over);
    if (!over) return;
    object.transform().SetLocalPosition(topOfDrawn + glm::vec3(0, kBadgeLift, 0));
    std::string text = BadgeText(count);
    if (badge->Text() != text) badge->SetText(std::move(text));
}

}  // namespace game
