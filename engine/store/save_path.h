#pragma once
#include <filesystem>
#include <string_view>

namespace engine {

// $XDG_DATA_HOME/breadshop/save.db, else $HOME/.local/share/breadshop/save.db. A relative or empty
// XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Throws StoreError when there is
// no home folder at all.
std::filesystem::path DefaultSavePath();

// The XDG base directory rule for one kind of folder: $<variable> when it is absolute, else
// `underHome` inside the home folder ($HOME, else the account's). Throws StoreError naming
// `purpose` when there is no home folder at all.
std::filesystem::path UserFolder(const char* variable, const std::filesystem::path& underHome,
                                 std::string_view purpose);

}  // namespace engine
