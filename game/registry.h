#pragma once

namespace game {

// Makes every game component type (and the engine's) known to the scene loader and template
// copies. Safe to call more than once.
void RegisterGameTypes();

}  // namespace game
