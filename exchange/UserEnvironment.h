// What the tool reads of the user's environment: variables, the home
// directory and where settings are kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lantrevo {

// The value of an environment variable; an empty one counts as unset, as an
// empty path would silently turn into the current directory.
std::optional<std::string> environmentValue(const char* name);

// $HOME, else the home directory of the user's account. Throws Error when
// there is neither.
std::filesystem::path homeDirectory();

// The directory of the user's settings: $XDG_CONFIG_HOME when it is set to an
// absolute path, otherwise ~/.config.
std::filesystem::path configDirectory();

}  // namespace lantrevo
