/*
 * Normalizes http(s) addresses to origins and decides, by comparing origins, whether a navigation
 * loads in the window, goes outside, or is dropped. Both allowListPattern and judgeNavigation
 * build on originOf, so they treat malformed addresses alike.
 */
#include "platform/origin_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kv::platform {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Empty when there is no colon, the colon comes first, or the part before it holds anything but
// letters, digits, '+', '-' and '.'.
std::string_view schemeOf(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view scheme = uri.substr(0, colon);
  const bool valid = std::ranges::all_of(scheme, [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
  });
  return valid ? scheme : std::string_view();
}

}  // namespace

std::string originOf(std::string_view uri) {
  const std::string scheme = lower(schemeOf(uri));
  if (scheme != "http" && scheme != "https") return {};
  std::string_view rest = uri.substr(scheme.size() + 1);
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  // The last '@' ends any user information, so only what follows it is host and port.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // A colon inside IPv6 brackets, as in "[::1]", is not a port separator; only a colon after the
  // closing bracket splits off the port.
  const auto closing = authority.rfind(']');
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return {};
  if (!std::ranges::all_of(port, [](unsigned char c) { return std::isdigit(c) != 0; })) return {};
  if (port.size() > 1) port.remove_prefix(std::min(port.find_first_not_of('0'), port.size() - 1));
  const bool defaultPort =
      port.empty() || (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
  std::string origin = scheme + "://" + lower(host);
  if (!defaultPort) origin += ":" + std::string(port);
  return origin;
}

std::string allowListPattern(std::string_view origin) {
  const std::string normal = originOf(origin);
  if (normal.empty()) return {};
  const auto hostStart = normal.find("://") + 3;
  const auto closing = normal.rfind(']');
  auto colon = normal.rfind(':');
  // A colon before the host is the one of "://", and one before ']' lies inside an IPv6 address;
  // either way there is no port to drop.
  if (colon < hostStart || (closing != std::string::npos && colon < closing)) {
    colon = normal.size();
  }
  return normal.substr(0, colon) + "/*";
}

NavigationVerdict judgeNavigation(std::string_view uri, std::string_view allowedOrigin) {
  const std::string allowed = originOf(allowedOrigin);
  const std::string scheme = lower(schemeOf(uri));
  if (!allowed.empty()) {
    if (originOf(uri) == allowed) return NavigationVerdict::Load;
    if (scheme == "blob" && originOf(uri.substr(scheme.size() + 1)) == allowed) {
      return NavigationVerdict::Load;
    }
  }
  constexpr std::array<std::string_view, 5> kOutside = {"http", "https", "mailto", "tel", "sms"};
  if (std::ranges::find(kOutside, scheme) != kOutside.end()) {
    return NavigationVerdict::OpenOutside;
  }
  return NavigationVerdict::Ignore;
}

}  // namespace kv::platform
