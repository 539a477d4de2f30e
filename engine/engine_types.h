#pragma once

namespace engine {

// Makes every engine component type known to the scene loader and template copies. Safe to
// call more than once.
void RegisterEngineTypes();

}  // namespace engine
