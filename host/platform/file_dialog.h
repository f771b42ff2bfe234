#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kv::platform {

// One modal file dialog with a single file-type filter.
struct PickRequest {
  bool save = true;
  std::string title;
  std::string defaultName;        // pre-filled name (save dialogs)
  std::string filterLabel;        // shown for the filter, e.g. "ملف إكسل (*.xls)"
  std::string pattern;            // e.g. "*.xls"
  std::string defaultExtension;   // without dot; appended to a typed name that has none
  bool confirmOverwrite = false;  // ask before replacing an existing file
  bool mustExist = false;         // the chosen file must already exist (open dialogs)
};

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // The chosen path, or the empty path when the user cancelled or the dialog failed.
  virtual std::filesystem::path pick(const PickRequest& request) = 0;
};

// Dialogs owned by the given native window (GtkWindow* on Linux, HWND on Windows; may be null).
std::unique_ptr<FileDialog> createFileDialog(void* ownerWindow);

}  // namespace kv::platform
