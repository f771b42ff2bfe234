#pragma once

// Which addresses the application window may show. The window only ever shows pages of its
// own origin; links elsewhere go to the user's browser.
#include <string>
#include <string_view>

namespace kv::platform {

// "scheme://host[:port]" of an http(s) address, lower-cased, default port left out;
// "" for anything else (opaque or malformed addresses have no origin to trust).
std::string originOf(std::string_view uri);

// Pattern of the engine's script allow lists for the origin: "scheme://host/*". These
// patterns cannot name a port, so the port is checked again where messages arrive.
std::string allowListPattern(std::string_view origin);

enum class NavigationVerdict {
  Load,         // our own origin (or a blob of it): the window shows it
  OpenOutside,  // a web, mail or phone link: handed to the user's browser or mail/phone app
  Ignore,       // anything else: dropped
};

NavigationVerdict judgeNavigation(std::string_view uri, std::string_view allowedOrigin);

}  // namespace kv::platform
