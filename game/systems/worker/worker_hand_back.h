#pragma once
// What a carry stack needs of its worker: being told that a loading or dropping run has ended,
// so the worker goes back to choosing its next job. The worker's state machine implements it.
#include "engine/core/component.h"

namespace game {

class WorkerHandBack : public engine::Component {
public:
    virtual void SetStateToDefault() = 0;
};

}  // namespace game
