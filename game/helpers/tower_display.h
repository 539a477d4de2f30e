#pragma once
// How much of a tall stack is drawn. A stack with a cap draws only its lowest `cap` items and a
// badge over the drawn tower that reads the whole count ("×40"); the rest stay where the stack
// put them, counted and moved as ever, only left out of the frame. Cap 0 draws every item.
// Stacks change only at the top, so telling each item as it joins or leaves keeps the drawn
// set right.
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace game {

class TowerDisplay {
public:
    // Checks a scene's cap: negative caps are refused.
    static std::string CheckCap(const int32_t& value);

    // The item now sits at `index` (from 0, the bottom) of a stack with that cap.
    static void ItemJoined(engine::GameObject& item, std::size_t index, int32_t cap);
    // The item left its stack: drawn again wherever it goes.
    static void ItemLeft(engine::GameObject& item);

    // Shows the badge while the stack holds more than its cap, at `topOfDrawn` (local to the
    // badge's parent, the stack's point) a little above the highest drawn item; hides it
    // otherwise. Writes the text only when the count changed.
    static void ShowBadge(engine::Label* badge, std::size_t count, int32_t cap, const glm::vec3& topOfDrawn);

    // The badge's text for a count: "×" and the number.
    static std::string BadgeText(std::size_t count);
};

}  // namespace game
