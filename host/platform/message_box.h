#pragma once

#include <string>

namespace kv::platform {

// Modal error message with one OK button and no owner window. Always also written to stderr;
// without a display the stderr line is all there is.
void showErrorMessage(const std::string& caption, const std::string& text);

}  // namespace kv::platform
