#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// A later copy of the same version does not open a window of its own, which would run a second
// browser engine over the same storage that neither engine sees the other write. It asks the
// copy that serves to open one more window in its own engine, and ends.
namespace kv {

// Name of the file in the host data folder that tells a later copy where to ask: a JSON object
// {"port": number, "key": 64 hexadecimal digits}, readable by the user only.
inline constexpr const char* kWindowRequestFile = "window-request.json";

// The serving copy's side: a loopback listener on a port of the system's choice that opens a
// window for every request carrying the key.
class WindowRequests {
 public:
  // `openWindow` runs on the listener's thread; it must hand the work to the UI thread.
  explicit WindowRequests(std::function<void()> openWindow);
  ~WindowRequests();
  WindowRequests(const WindowRequests&) = delete;
  WindowRequests& operator=(const WindowRequests&) = delete;

  // Listens, then writes the file (a new key each start). False when either failed; then no
  // later copy can ask, and it opens its own window as before.
  bool start(const std::filesystem::path& file);
  // Stops answering and removes the file when it is still this copy's.
  void stop();

 private:
  std::function<void()> openWindow_;
  std::string key_;
  std::string content_;
  std::filesystem::path file_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

// The later copy's side: true when the copy named in the file accepted the request (and will
// open the window); false when there is no file, no answer or a refusal.
bool askForWindow(const std::filesystem::path& file);

}  // namespace kv
