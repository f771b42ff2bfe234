#include "src/asset_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "src/embedded_tree.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoStore = "no-store, max-age=0";

// Relative file path for a decoded URL path; empty when it could leave the tree.
std::optional<std::string> relativeFilePath(const std::string& urlPath) {
  if (urlPath.empty() || urlPath.front() != '/') return std::nullopt;
  std::string relative;
  std::stringstream segments(urlPath.substr(1));
  std::string segment;
  while (std::getline(segments, segment, '/')) {
    if (segment == "..") return std::nullopt;
    if (segment.find('\\') != std::string::npos || segment.find('\0') != std::string::npos) {
      return std::nullopt;
    }
  }
  relative = urlPath.substr(1);
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  return relative;
}

std::optional<std::string> readDiskFile(const fs::path& root, const std::string& relative) {
  fs::path file = root / relative;
  std::error_code error;
  if (fs::is_directory(file, error)) file /= "index.html";
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::optional<std::string> readEmbedded(const EmbeddedTree& tree, const std::string& relative) {
  if (auto content = tree.read(relative)) return content;
  return tree.read(relative + "/index.html");  // a folder named without its trailing slash
}

}  // namespace

std::string contentTypeFor(const std::string& path) {
  static constexpr std::array<std::pair<const char*, const char*>, 10> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".woff", "font/woff"},
      {".traineddata", "application/octet-stream"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".gz", "application/gzip"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

AssetServer::AssetServer(AssetServerOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  // Exclusive bind: cpp-httplib's default SO_REUSEPORT would let two copies share the port.
  server_->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  server_->set_default_headers({{"Cache-Control", kNoStore}});
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                    const std::exception_ptr&) { response.status = 500; });

  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/__ver") {
      response.set_content(options_.version, "text/plain");
      return;
    }
    std::optional<std::string> content;
    const auto relative = relativeFilePath(request.path);
    if (relative) {
      const fs::path active = options_.activeDir ? options_.activeDir() : fs::path();
      if (!active.empty()) {
        content = readDiskFile(active, *relative);
      } else if (options_.embedded != nullptr) {
        content = readEmbedded(*options_.embedded, *relative);
      }
    }
    if (!content) {
      response.status = 404;
      return;
    }
    response.set_content(*content, contentTypeFor(*relative));
  });
}

AssetServer::~AssetServer() { stop(); }

bool AssetServer::listen(const std::string& host, int port) {
  return server_->bind_to_port(host, port);
}

int AssetServer::listenOnAnyPort(const std::string& host) {
  return server_->bind_to_any_port(host);
}

void AssetServer::start() {
  thread_ = std::thread([this] {
    try {
      server_->listen_after_bind();
    } catch (...) {
      // Serving errors end the server task silently; the window stays.
    }
  });
  // A stop() before the loop has started would be missed and leave the loop running for good.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void AssetServer::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace kv
