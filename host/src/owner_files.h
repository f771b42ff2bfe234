#pragma once

#include <filesystem>
#include <string_view>

// Files and folders that only the user may read: backups and updater state hold business data.
namespace kv {

// Creates or truncates the file, new files with mode 0600, and writes all bytes. False when
// any step failed.
bool writeOwnerOnly(const std::filesystem::path& file, std::string_view bytes);

// Replaces the file as a whole or not at all: the bytes go to a new owner-only temporary file
// in the same folder (see temporaryNameFor), which is flushed to disk and then renamed over
// the target. A symbolic link as target is followed, so its destination gets the new bytes.
// On failure the temporary file is removed and the target is left as it was.
bool replaceAtomically(const std::filesystem::path& file, std::string_view bytes);

// The temporary name replaceAtomically uses for `file`: "." + its name + "." + process id and
// a counter + ".tmp", beside it. It never begins like the file's own name, so a listing of
// backups by name never counts or deletes one.
std::filesystem::path temporaryNameFor(const std::filesystem::path& file);

// Creates the folder and missing parents, each new one with mode 0700. True when the folder
// exists afterwards.
bool makeOwnerDirs(const std::filesystem::path& folder);

}  // namespace kv
