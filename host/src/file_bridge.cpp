/*
 * Implements the page's file operations: save, export and open through dialogs, plus the daily
 * automatic backup and its pruning. Each dialog call builds a PickRequest and takes the chosen
 * path; it then writes through replaceAtomically or reads the whole file. An empty path means the
 * dialog was cancelled and yields "". The daily backup writes the same dated file to the main
 * folder and to an optional safe folder, prunes each folder by name, and reports where it saved.
 * AutoBackupPieces joins a numbered series of pieces and hands the result to that writer.
 */
#include "src/file_bridge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/folders.h"
#include "src/base64.h"
#include "src/owner_files.h"

namespace kv::bridge {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBackupPrefix = "Kelvora-";
constexpr std::string_view kBackupSuffix = ".json";

std::string formatLocal(std::time_t moment, const char* format) {
  std::tm parts{};
  localtime_r(&moment, &parts);
  std::array<char, 32> text{};
  // strftime returns 0 when the result does not fit in 32 chars, which gives an empty string; both
  // formats used here are far shorter.
  const std::size_t length = std::strftime(text.data(), text.size(), format, &parts);
  return std::string(text.data(), length);
}

bool isBlank(std::string_view text) {
  // An empty text counts as blank.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

std::string savedPath(const fs::path& path, std::string_view bytes) {
  // An empty path means the dialog was cancelled; both it and a failed write answer "".
  if (path.empty() || !replaceAtomically(path, bytes)) return {};
  return path.string();
}

// Deletes the first names in text order while more than `keep` backup files remain. Listing
// and deleting errors are ignored: the backup itself is already written.
void pruneBackups(const fs::path& folder, std::size_t keep) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(kBackupPrefix) && name.ends_with(kBackupSuffix)) {
      names.push_back(std::move(name));
    }
  }
  // Dated names sort oldest first, so with 62 files and keep 60 the loop deletes only entries 0
  // and 1.
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i + keep < names.size(); ++i) {
    std::error_code removeError;
    fs::remove(folder / names[i], removeError);
  }
}

}  // namespace

std::string localDate(std::time_t moment) { return formatLocal(moment, "%Y-%m-%d"); }

std::string localClock(std::time_t moment) { return formatLocal(moment, "%H:%M"); }

std::string exportExtension(std::string_view name) {
  // Scans from the end and stops at the first separator: "Report.XLSX" gives "xlsx", while "a."
  // and "dir.x/file" give "csv".
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '/' || c == '\\') break;
    if (c == '.') {
      std::string extension(name.substr(i));
      for (char& letter : extension) {
        // Only ASCII capitals are lowered.
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + 32);
      }
      if (!extension.empty()) return extension;
      break;
    }
  }
  return "csv";
}

platform::PickRequest pickRequest(bool save, std::string title, std::string defaultName,
                                  const std::optional<std::string>& extension) {
  // An export names its extension and is offered under the spreadsheet label, whatever that
  // extension is (".json" included); only the backup dialogs name none.
  const std::string label = extension ? "ملف إكسل" : "ملف نسخة احتياطية";
  // Backup dialogs use json, while an export's pattern takes its own extension.
  const std::string shown = extension.value_or("json");
  return platform::PickRequest{
      .save = save,
      .title = std::move(title),
      .defaultName = std::move(defaultName),
      .filterLabel = label + " (*." + shown + ")",
      .pattern = "*." + shown,
      .defaultExtension = shown,
      .confirmOverwrite = save,
      .mustExist = !save,
  };
}

std::string kelvorSave(platform::FileDialog& dialog, const std::string& text, std::time_t now) {
  const fs::path path = dialog.pick(pickRequest(
      true, "حفظ نسخة احتياطية", "Kelvora-backup-" + localDate(now) + ".json", std::nullopt));
  return savedPath(path, text);
}

std::string kelvorExport(platform::FileDialog& dialog, const std::string& name,
                         const std::string& data) {
  const fs::path path = dialog.pick(pickRequest(true, "حفظ الملف", name, exportExtension(name)));
  if (path.empty()) return {};
  constexpr std::string_view kBase64Prefix = "base64:";
  if (data.starts_with(kBase64Prefix)) {
    // Text that is not valid Base64 falls through and is written literally, prefix included.
    if (const auto bytes = decodeBase64(std::string_view(data).substr(kBase64Prefix.size()))) {
      return savedPath(path, *bytes);
    }
  }
  return savedPath(path, data);
}

std::string kelvorOpen(platform::FileDialog& dialog) {
  const fs::path path = dialog.pick(pickRequest(false, "فتح ملف نسخة احتياطية", "", std::nullopt));
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  // bad() marks a read error; an empty file also answers "", the same as a failure.
  if (in.bad()) return {};
  return content.str();
}

BackupFolders defaultBackupFolders() {
  BackupFolders folders;
  if (const fs::path documents = platform::documentsDir(); !documents.empty()) {
    folders.backup = documents / "Kelvora-Backups";
  }
  if (const fs::path local = platform::localDataDir(); !local.empty()) {
    folders.safe = local / "Kelvora-Safe";
  }
  return folders;
}

std::string autoBackup(const std::string& text, const BackupFolders& folders, std::time_t now) {
  if (isBlank(text)) return {};
  const std::string fileName =
      std::string(kBackupPrefix) + localDate(now) + std::string(kBackupSuffix);
  // Without a known Documents folder there is no place the user would find the file.
  if (folders.backup.empty() || !makeOwnerDirs(folders.backup) ||
      !replaceAtomically(folders.backup / fileName, text)) {
    return kAutoBackupFailed;
  }
  // The safe copy is optional: failing to create or write it changes neither the answer nor the
  // main folder's pruning.
  if (!folders.safe.empty() && makeOwnerDirs(folders.safe) &&
      replaceAtomically(folders.safe / fileName, text)) {
    pruneBackups(folders.safe, kKeptSafeCopies);
  }
  // Pruning follows the write, so today's file is counted among the names.
  pruneBackups(folders.backup, kKeptBackups);
  std::error_code error;
  // An absolute path, when it can be resolved, tells the user where to look; otherwise the folder
  // is shown as given.
  fs::path shown = fs::absolute(folders.backup, error);
  if (error) shown = folders.backup;
  return "نسخة تلقائية يومية محفوظة في: " + shown.string() + " (آخر حفظ " + localClock(now) + ")";
}

std::string kelvorAuto(const std::string& text) {
  // Checked here as well, so a blank text never resolves the platform folders.
  if (isBlank(text)) return {};
  return autoBackup(text, defaultBackupFolders(), std::time(nullptr));
}

std::string AutoBackupPieces::add(std::string_view index, std::string_view piece, bool last) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), number);
  // Only a whole, non-empty decimal counts as read, so "1x" or "" is unreadable.
  const bool read = error == std::errc() && end == index.data() + index.size() && !index.empty();
  // Piece 0 always restarts collection, even in the middle of a text.
  if (read && number == 0) {
    text_.clear();
    next_ = 0;
  }
  if (!read || number != next_ || text_.size() + piece.size() > kMaxAutoBackupBytes) {
    text_.clear();
    // Releases the memory of a dropped text, which may be up to 1 GiB.
    text_.shrink_to_fit();
    next_ = 0;
    return kAutoBackupFailed;
  }
  text_.append(piece);
  next_ += 1;
  if (!last) return {};
  std::string whole;
  // Swapping leaves the collector empty for the next series: "0","ab",false followed by
  // "1","cd",true hands "abcd" to the writer.
  whole.swap(text_);
  next_ = 0;
  return write_(whole);
}

}  // namespace kv::bridge
