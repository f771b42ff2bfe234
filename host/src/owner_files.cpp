/*
 * Writes files that only the owning user can read, either in place or by atomic replacement, and
 * creates chains of owner-only folders. replaceAtomically gets a name from temporaryNameFor, fills
 * that file through writeAll, flushes it, renames it over the target, and then syncs the folder so
 * that the rename survives a crash.
 */
#include "src/owner_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Loops because write may take fewer bytes than asked. A call interrupted by a signal is retried,
// and a zero count fails so the loop cannot spin.
bool writeAll(int descriptor, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
}

// Makes a rename in the folder durable; a failure only weakens that, so it is not reported.
void syncFolder(const fs::path& folder) {
  const int descriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

bool writeOwnerOnly(const fs::path& file, std::string_view bytes) {
  // Mode 0600 applies only when open creates the file; an existing file keeps its permissions.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  bool ok = writeAll(descriptor, bytes);
  if (::close(descriptor) != 0) ok = false;
  return ok;
}

fs::path temporaryNameFor(const fs::path& file) {
  // The process id separates processes, and the atomic counter separates concurrent calls within
  // one process.
  static std::atomic<unsigned> counter{0};
  return file.parent_path() / ("." + file.filename().string() + "." + std::to_string(::getpid()) +
                               "-" + std::to_string(++counter) + ".tmp");
}

bool replaceAtomically(const fs::path& file, std::string_view bytes) {
  fs::path target = file;
  std::error_code error;
  // Only a link is resolved, because renaming over the link itself would turn it into a plain
  // file.
  if (fs::symlink_status(file, error).type() == fs::file_type::symlink) {
    target = fs::weakly_canonical(file, error);
    if (error) return false;
  }
  if (target.filename().empty()) return false;
  const fs::path temporary = temporaryNameFor(target);
  // O_EXCL refuses an existing name, so a leftover file with this name is never reused.
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  bool ok = writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
  if (::close(descriptor) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) {
    syncFolder(target.parent_path());
    return true;
  }
  ::unlink(temporary.c_str());
  return false;
}

bool makeOwnerDirs(const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  const fs::path parent = folder.parent_path();
  // Recursion climbs to the first existing ancestor. The parent != folder test stops at the root,
  // whose parent is itself.
  if (!parent.empty() && parent != folder && !makeOwnerDirs(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return fs::is_directory(folder, error);
}

}  // namespace kv
