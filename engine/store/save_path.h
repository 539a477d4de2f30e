#pragma once
#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/breadshop/save.db, else $HOME/.local/share/breadshop/save.db. A relative or empty
// XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Throws StoreError when there is
// no home folder at all.
std::filesystem::path DefaultSavePath();

}  // namespace engine
