#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_dialog.h"

// The page's file functions: save and open dialogs for backups and exports, and the silent
// daily backup. Every failure reaches the page as the empty text (or, for the daily backup,
// as its fixed failure message); nothing throws.
namespace kv::bridge {

inline constexpr const char* kAutoBackupFailed = "تعذر الحفظ التلقائي";
inline constexpr std::size_t kKeptBackups = 60;
inline constexpr std::size_t kKeptSafeCopies = 30;

// Local date "YYYY-MM-DD" and local time "HH:MM" of a moment.
std::string localDate(std::time_t moment);
std::string localClock(std::time_t moment);

// Extension for an exported file name: what follows its last "." in lower case, "csv" when
// there is no dot, nothing after it, or a "/" or "\" after it.
std::string exportExtension(std::string_view name);

// The dialog for an exported file of this extension ("ملف إكسل"), or, without one, for a
// backup file ("ملف نسخة احتياطية", *.json).
platform::PickRequest pickRequest(bool save, std::string title, std::string defaultName,
                                  const std::optional<std::string>& extension);

// kelvorSave: save dialog for a backup file; the saved path or "".
std::string kelvorSave(platform::FileDialog& dialog, const std::string& text, std::time_t now);

// kelvorExport: save dialog for any file; "base64:" data is written decoded (literally when it
// is not valid Base64). The saved path or "".
std::string kelvorExport(platform::FileDialog& dialog, const std::string& name,
                         const std::string& data);

// kelvorOpen: open dialog for a backup file; its whole content or "".
std::string kelvorOpen(platform::FileDialog& dialog);

struct BackupFolders {
  std::filesystem::path backup;  // Documents/Kelvora-Backups
  std::filesystem::path safe;    // second copy; empty when there is none
};

// Documents/Kelvora-Backups and <local data folder>/Kelvora-Safe; each empty when its base
// folder is unknown.
BackupFolders defaultBackupFolders();

// The daily backup: one file "Kelvora-YYYY-MM-DD.json" a day in each folder (the later call of
// a day replaces it), pruned by name to the newest 60 and 30. Returns the status message, ""
// for a blank text, or kAutoBackupFailed when the main file could not be written.
std::string autoBackup(const std::string& text, const BackupFolders& folders, std::time_t now);

// kelvorAuto: autoBackup into the default folders at the current time.
std::string kelvorAuto(const std::string& text);

// The daily backup handed over in pieces, so the page never turns the whole text into one
// message. Pieces are numbered from 0 and arrive in order; piece 0 starts a new text, and the
// last piece hands the joined text to the writer. A piece out of order, or a text past
// kMaxAutoBackupBytes, drops what was collected.
inline constexpr std::size_t kMaxAutoBackupBytes = std::size_t{1} << 30;

class AutoBackupPieces {
 public:
  using Writer = std::function<std::string(const std::string&)>;
  explicit AutoBackupPieces(Writer write) : write_(std::move(write)) {}

  // The page's answer: "" while collecting, the writer's message after the last piece, and
  // kAutoBackupFailed for a piece that does not follow or would make the text too large.
  std::string add(std::string_view index, std::string_view piece, bool last);

 private:
  Writer write_;
  std::string text_;
  std::size_t next_ = 0;
};

}  // namespace kv::bridge
