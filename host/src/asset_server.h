#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  // Time for a connection's request line and headers to arrive.
  std::chrono::milliseconds requestTime{std::chrono::seconds(10)};
};

// Serves the application's files on the loopback port. Holding the listener and serving are
// separate steps, because start-up must know whether it got the port before it serves.
//
// Only GET and HEAD without a body, addressed to our own origin (Host "127.0.0.1:<port>" or
// "localhost:<port>"), are answered from the tree; a foreign Host gets 421, a body 413, another
// method 405. Each connection carries one request, whose request line and headers must arrive
// within the options' request time and kMaxRequestBytes.
class AssetServer {
 public:
  static constexpr std::size_t kMaxRequestBytes = std::size_t{64} * 1024;
  static constexpr std::chrono::seconds kWriteTime{5};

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
  class Listener;
  bool allowedHost(const std::string& host) const;

  AssetServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;  // set by listen(), before serving starts
};

// The file a request target names, relative to the tree's root ("index.html" for "/" and for a
// folder's trailing "/"), or nullopt when it could leave the tree: an empty segment other than
// the root's and one trailing "/", a "." or ".." segment, a segment that decodes to an absolute
// path or holds a "/", a backslash or NUL, or a broken percent escape. The query is ignored.
std::optional<std::string> servedRelativePath(std::string_view target);

// Content type for a served file name.
std::string contentTypeFor(const std::string& path);

}  // namespace kv
