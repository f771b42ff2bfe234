#include <glib.h>

#include "platform/system_browser.h"

namespace kv::platform {

bool openInSystemBrowser(const std::string& url) {
  // The URL is one argument of xdg-open, never parsed by a shell.
  const gchar* argv[] = {"xdg-open", url.c_str(), nullptr};
  GError* error = nullptr;
  const gboolean started =
      g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return started != FALSE;
}

}  // namespace kv::platform
