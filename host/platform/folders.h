#pragma once

#include <filesystem>

namespace kv::platform {

// Each returns the empty path when the folder cannot be determined.
std::filesystem::path roamingConfigDir();  // %APPDATA% / XDG config home
std::filesystem::path documentsDir();      // Documents / XDG documents folder
std::filesystem::path localDataDir();      // %LOCALAPPDATA% / XDG data home

}  // namespace kv::platform
