#pragma once

#include <functional>
#include <string>

namespace kv {

// Asks the copy holding the port for its version: the body when it answers 200, "old" for any
// other status, the empty text when nothing answered in 1.5 s. Reads at most 64 bytes.
std::string runningVer(const std::string& probeUrl);

// Ends every other process of our executable name, forcibly.
void killOthers();

// Outcome of taking the port at start.
enum class PortOutcome { Serving, Guest, NoServer };

// The single-instance rule: try to listen; when busy, leave a copy of the same version alone,
// otherwise end the other copies and retry 8 times, 500 ms apart.
PortOutcome takePort(const std::function<bool()>& tryListen, const std::string& ownVersion,
                     const std::function<std::string()>& probe,
                     const std::function<void()>& endOthers,
                     const std::function<void(int)>& sleepMs);

}  // namespace kv
