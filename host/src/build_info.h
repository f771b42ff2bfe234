#pragma once

#include <string_view>

namespace kv {

// The three build settings, fixed when the executable is built.
struct BuildInfo {
  std::string_view appVer;
  std::string_view appVC;
  std::string_view updOn;
  // Updater: tag of the signed message, verification key, base address of the update server.
  std::string_view updTag;
  std::string_view updKey;
  std::string_view updBase;
};

const BuildInfo& buildInfo();

inline constexpr std::string_view kHost = "127.0.0.1";
inline constexpr int kPort = 38417;
inline constexpr std::string_view kOrigin = "http://127.0.0.1:38417";
inline constexpr std::string_view kImageName = "Kelvora";

}  // namespace kv
