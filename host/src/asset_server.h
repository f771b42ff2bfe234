#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace kv {

class EmbeddedTree;

struct AssetServerOptions {
  std::string version;                               // answered at "/__ver"
  const EmbeddedTree* embedded = nullptr;            // served when activeDir() is empty
  std::function<std::filesystem::path()> activeDir;  // asked again for every request
};

// Serves the application's files on the loopback port. Holding the listener and serving are
// separate steps, because start-up must know whether it got the port before it serves.
class AssetServer {
 public:
  explicit AssetServer(AssetServerOptions options);
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  // Binds host:port exclusively (no port sharing with another process). Returns false when busy.
  bool listen(const std::string& host, int port);
  // Binds a free port chosen by the system; returns it, or -1.
  int listenOnAnyPort(const std::string& host);
  // Serves on the held listener in a background thread.
  void start();
  void stop();

 private:
  AssetServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

// Content type for a served file name.
std::string contentTypeFor(const std::string& path);

}  // namespace kv
