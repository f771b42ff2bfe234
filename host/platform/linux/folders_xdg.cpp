#include <glib.h>

#include "platform/folders.h"

namespace kv::platform {

namespace {

std::filesystem::path fromGlib(const char* folder) {
  return folder != nullptr && *folder != '\0' ? std::filesystem::path(folder)
                                              : std::filesystem::path();
}

}  // namespace

std::filesystem::path roamingConfigDir() { return fromGlib(g_get_user_config_dir()); }

std::filesystem::path documentsDir() {
  // Without an XDG documents entry GLib answers nothing; the home folder's "Documents" is the
  // same place a Windows user would find.
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    return fromGlib(documents);
  }
  const std::filesystem::path home = fromGlib(g_get_home_dir());
  return home.empty() ? home : home / "Documents";
}

std::filesystem::path localDataDir() { return fromGlib(g_get_user_data_dir()); }

}  // namespace kv::platform
