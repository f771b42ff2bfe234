#pragma once

#include <filesystem>
#include <string_view>

// Files and folders that only the user may read: backups and updater state hold business data.
namespace kv {

// Creates or truncates the file, new files with mode 0600, and writes all bytes. False when
// any step failed.
bool writeOwnerOnly(const std::filesystem::path& file, std::string_view bytes);

// Creates the folder and missing parents, each new one with mode 0700. True when the folder
// exists afterwards.
bool makeOwnerDirs(const std::filesystem::path& folder);

}  // namespace kv
