#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Standard Base64 (RFC 4648 alphabet with "=" padding). Line breaks are skipped; any other
// character outside the alphabet, a wrong length or misplaced padding makes the text invalid.
std::optional<std::string> decodeBase64(std::string_view text);

std::string encodeBase64(std::string_view bytes);

}  // namespace kv
