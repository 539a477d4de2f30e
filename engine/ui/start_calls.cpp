#include "engine/ui/start_calls.h"

namespace engine {

void StartCalls::Describe(TypeBuilder<StartCalls>& t) {
    t.Field("calls", &StartCalls::calls);
}

void StartCalls::Start() {
    // On copies, as a button does: a called operation may change this list.
    for (size_t i = 0; i < calls.size(); ++i) {
        ButtonCall call = calls[i];
        call.Invoke(gameObject(), "StartCalls");
    }
}

}  // namespace engine
