#include "engine/fx/audio_clip.h"

#include <nlohmann/json.hpp>

namespace engine {

void FieldTraits<AudioClip>::Load(AudioClip& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = AudioClip{};
        return;
    }
    if (!j.is_string()) ctx.Fail("expected " + Name() + ", got " + JsonKind(j));
    out.name = j.get<std::string>();
}

}  // namespace engine
