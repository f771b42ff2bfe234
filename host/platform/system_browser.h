#pragma once

#include <string>

namespace kv::platform {

// Opens the link in the user's default browser. Returns false when it could not be started.
bool openInSystemBrowser(const std::string& url);

}  // namespace kv::platform
