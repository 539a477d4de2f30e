#pragma once
// Loads a scene file into a Scene: its objects with their components and fields, and its
// templates, with the files it includes. The format is described in docs/scene-format.md.
#include <filesystem>
#include <string_view>

#include "engine/io/scene_error.h"

namespace engine {

class Scene;

class SceneLoader {
public:
    // Every field is set before any Awake; the scene's systems hear NotifyLoaded afterwards.
    // On bad input throws SceneError and leaves the scene as it was before the call.
    static void LoadFile(Scene& scene, const std::filesystem::path& path);
    // The same from text. `fileLabel` names the text in messages, and included files are read
    // relative to its folder.
    static void LoadText(Scene& scene, std::string_view json, std::string_view fileLabel);
};

}  // namespace engine
