/*
 * Turns the environment into paths: configDirectory falls back to homeDirectory, which falls back
 * from $HOME to the account's passwd entry and throws when both are missing.
 */
#include "exchange/UserEnvironment.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace lantrevo {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::filesystem::path homeDirectory() {
    if (auto home = environmentValue("HOME")) return *home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    throw Error(noHomeDirectory());
}

std::filesystem::path configDirectory() {
    // front() cannot fail here, because environmentValue never yields an empty string.
    if (auto config = environmentValue("XDG_CONFIG_HOME"); config && config->front() == '/') return *config;
    return homeDirectory() / ".config";
}

}  // namespace lantrevo
