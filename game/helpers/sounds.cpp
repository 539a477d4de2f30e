/*
 * Registers a sound row's fields by name; name, clip and source are Required, while the others
 * have defaults in the struct.
 */
#include "game/helpers/sounds.h"

#include "engine/core/type_builder.h"

namespace game {

void Sounds::Describe(engine::TypeBuilder<Sounds>& t) {
    t.Field("name", &Sounds::name, engine::Required);
    t.Field("clip", &Sounds::clip, engine::Required);
    t.Field("source", &Sounds::source, engine::Required);
    t.Field("volume", &Sounds::volume);
    t.Field("pitch", &Sounds::pitch);
    t.Field("loop", &Sounds::loop);
}

}  // namespace game
