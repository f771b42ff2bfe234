/*
 * Shows a modal GTK file chooser for opening or saving and returns the chosen local path, or an
 * empty path when GTK cannot start or the user cancels. Each pick call builds one dialog from the
 * request, reruns it until an answer passes the extension and existence checks, then destroys it.
 */
#include <gtk/gtk.h>

#include <cctype>
#include <string>

#include "platform/file_dialog.h"

namespace kv::platform {

namespace {

namespace fs = std::filesystem;

// True only when the file name has a dot after its first character: "a.txt" yes, "notes" and
// ".profile" no, so a leading-dot name still gets the default extension.
bool hasExtension(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot != 0;
}

// GTK patterns match case-sensitively; Windows filters do not, so offer both spellings.
std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class GtkFileDialog final : public FileDialog {
 public:
  explicit GtkFileDialog(void* owner) : owner_(static_cast<GtkWindow*>(owner)) {}

  fs::path pick(const PickRequest& request) override {
    if (!gtk_init_check(nullptr, nullptr)) return {};
    const GtkFileChooserAction action =
        request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        request.title.c_str(), owner_, action, "_Cancel", GTK_RESPONSE_CANCEL,
        request.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirmOverwrite);
    if (request.save && !request.defaultName.empty()) {
      gtk_file_chooser_set_current_name(chooser, request.defaultName.c_str());
    }
    if (!request.pattern.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, request.filterLabel.c_str());
      gtk_file_filter_add_pattern(filter, request.pattern.c_str());
      gtk_file_filter_add_pattern(filter, upperCased(request.pattern).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the reference
    }

    fs::path chosen;
    // An accepted answer that fails a check clears chosen and reruns the same dialog; cancel, a
    // missing filename or a passing answer leave the loop.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      gchar* name = gtk_file_chooser_get_filename(chooser);
      if (name == nullptr) break;
      chosen = name;
      g_free(name);
      // A save name typed without an extension gets the default one, so "report" with "csv"
      // becomes "report.csv".
      if (request.save && !request.defaultExtension.empty() && !hasExtension(chosen)) {
        chosen += "." + request.defaultExtension;
        std::error_code error;
        if (request.confirmOverwrite && fs::exists(chosen, error)) {
          // The completed name exists: show it in the dialog, whose own overwrite prompt then
          // asks on the next confirmation.
          gtk_file_chooser_set_current_name(chooser, chosen.filename().c_str());
          chosen.clear();
          continue;
        }
      }
      // With mustExist only an existing regular file ends the loop; folders and missing paths keep
      // the dialog open.
      if (request.mustExist) {
        std::error_code error;
        if (!fs::is_regular_file(chosen, error)) {
          chosen.clear();
          continue;
        }
      }
      break;
    }
    // The pending events handled after destruction let GTK finish the teardown before pick
    // returns.
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    return chosen;
  }

 private:
  GtkWindow* owner_;
};

}  // namespace

std::unique_ptr<FileDialog> createFileDialog(void* ownerWindow) {
  return std::make_unique<GtkFileDialog>(ownerWindow);
}

}  // namespace kv::platform
