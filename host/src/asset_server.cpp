#include "src/asset_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "src/embedded_tree.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoStore = "no-store, max-age=0";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes one path segment; nullopt for a broken escape.
std::optional<std::string> decodeSegment(std::string_view raw) {
  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      decoded.push_back(raw[i]);
      continue;
    }
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hexValue(raw[i + 1]);
    const int low = hexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return decoded;
}

// True when `path` lies inside `root`; both must be canonical.
bool isInside(const fs::path& root, const fs::path& path) {
  auto rootIt = root.begin();
  auto pathIt = path.begin();
  for (; rootIt != root.end(); ++rootIt, ++pathIt) {
    if (pathIt == path.end() || *rootIt != *pathIt) return false;
  }
  return true;
}

std::optional<std::string> readDiskFile(const fs::path& root, const std::string& relative) {
  std::error_code error;
  const fs::path canonicalRoot = fs::canonical(root, error);
  if (error) return std::nullopt;
  fs::path file = fs::canonical(canonicalRoot / relative, error);
  if (error) return std::nullopt;
  if (fs::is_directory(file, error)) file = fs::canonical(file / "index.html", error);
  // Symbolic links are followed by canonical(); whatever they point at must still be ours.
  if (error || !isInside(canonicalRoot, file) || !fs::is_regular_file(file, error)) {
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

std::optional<std::string> readEmbedded(const EmbeddedTree& tree, const std::string& relative) {
  if (auto content = tree.read(relative)) return content;
  return tree.read(relative + "/index.html");  // a folder named without its trailing slash
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One request per connection, read through a stream with a byte budget and a deadline for the
// whole connection. The library's own reader has neither: a header line without end grows
// its buffer without bound, and a slow client may hold a serving task for as long as it likes.
class BoundedStream final : public httplib::Stream {
 public:
  BoundedStream(int socket, std::size_t budget, std::chrono::steady_clock::time_point deadline,
                std::chrono::milliseconds writeLimit, std::function<bool()> stopping)
      : socket_(socket),
        budget_(budget),
        deadline_(deadline),
        writeLimit_(writeLimit),
        stopping_(std::move(stopping)) {}

  bool is_readable() const override { return offset_ < filled_ || waitFor(POLLIN); }
  bool is_writable() const override { return waitFor(POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ >= filled_) {
      if (used_ >= budget_) {
        overBudget_ = true;
        return -1;
      }
      if (!waitFor(POLLIN)) return -1;
      const std::size_t want = std::min(buffer_.size(), budget_ - used_);
      ssize_t got = -1;
      do {
        got = ::recv(socket_, buffer_.data(), want, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      used_ += static_cast<std::size_t>(got);
      filled_ = static_cast<std::size_t>(got);
      offset_ = 0;
    }
    const std::size_t count = std::min(size, filled_ - offset_);
    std::memcpy(ptr, buffer_.data() + offset_, count);
    offset_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // After a read that broke a limit the library answers a generic 400; the caller sends
    // the precise answer instead (see sendDirect).
    if (overBudget_ || timedOut_) return static_cast<ssize_t>(size);
    return sendDirect(ptr, size);
  }

  ssize_t sendDirect(const char* ptr, size_t size) const {
    if (!waitFor(POLLOUT)) return -1;
    ssize_t sent = -1;
    do {
      sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address(::getsockname, ip, port);
  }
  socket_t socket() const override { return socket_; }

  bool overBudget() const { return overBudget_; }
  bool timedOut() const { return timedOut_; }

 private:
  // Waits in short slices, so that a stopping server is not held up by an idle client.
  bool waitFor(short events) const {
    constexpr std::chrono::milliseconds kSlice{100};
    const auto until =
        events == POLLIN ? deadline_ : std::chrono::steady_clock::now() + writeLimit_;
    while (!stopping_()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        if (events == POLLIN) timedOut_ = true;
        return false;
      }
      pollfd entry{.fd = socket_, .events = events, .revents = 0};
      const int ready = ::poll(&entry, 1, static_cast<int>(std::min(left, kSlice).count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
    return false;
  }

  template <typename Query>
  void address(Query query, std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    if (query(socket_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return;
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (storage.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
      ::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size());
      port = ntohs(in->sin_port);
    } else if (storage.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(&storage);
      ::inet_ntop(AF_INET6, &in->sin6_addr, text.data(), text.size());
      port = ntohs(in->sin6_port);
    }
    ip = text.data();
  }

  int socket_;
  std::size_t budget_;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds writeLimit_;
  std::function<bool()> stopping_;
  std::array<char, 4096> buffer_{};
  std::size_t filled_ = 0;
  std::size_t offset_ = 0;
  std::size_t used_ = 0;
  bool overBudget_ = false;
  mutable bool timedOut_ = false;
};

}  // namespace

// The library's server with its connection handling replaced: every connection carries one
// request, read through a BoundedStream, and is closed after the answer, so that a body the
// server refused to read is never taken for the next request.
class AssetServer::Listener final : public httplib::Server {
 public:
  explicit Listener(std::chrono::milliseconds requestTime) : requestTime_(requestTime) {}

 private:
  bool process_and_close_socket(socket_t socket) override {
    BoundedStream stream(socket, kMaxRequestBytes, std::chrono::steady_clock::now() + requestTime_,
                         kWriteTime, [this] { return svr_sock_ == INVALID_SOCKET; });
    bool closed = false;
    const bool answered = process_request(stream, /*close_connection=*/true, closed, nullptr);
    if (stream.overBudget() || stream.timedOut()) {
      const std::string status =
          stream.overBudget() ? "431 Request Header Fields Too Large" : "408 Request Timeout";
      const std::string reply = "HTTP/1.1 " + status + "\r\nCache-Control: " + kNoStore +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      stream.sendDirect(reply.data(), reply.size());
    }
    lingerAndClose(socket);
    return answered;
  }

  // Closing a socket with unread input resets the connection, which can destroy the answer
  // before the client has read it. So the sending side is closed first and a bounded amount of
  // input is read and dropped, until the client closes too.
  static void lingerAndClose(int socket) {
    ::shutdown(socket, SHUT_WR);
    std::array<char, 16384> sink{};
    std::size_t drained = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (drained < std::size_t{1024} * 1024 && std::chrono::steady_clock::now() < until) {
      pollfd entry{.fd = socket, .events = POLLIN, .revents = 0};
      if (::poll(&entry, 1, 100) <= 0) break;
      const ssize_t got = ::recv(socket, sink.data(), sink.size(), 0);
      if (got <= 0) break;
      drained += static_cast<std::size_t>(got);
    }
    ::close(socket);
  }

  std::chrono::milliseconds requestTime_;
};

std::optional<std::string> servedRelativePath(std::string_view target) {
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (true) {
    const std::size_t end = path.find('/', start);
    const std::string_view raw =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const bool last = end == std::string_view::npos;
    // An empty segment is only the root's or a folder's trailing "/".
    if (raw.empty() && !last) return std::nullopt;
    const auto segment = decodeSegment(raw);
    if (!segment || *segment == "." || *segment == "..") return std::nullopt;
    if (segment->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
      return std::nullopt;
    }
    if (fs::path(*segment).has_root_path()) return std::nullopt;
    segments.push_back(*segment);
    if (last) break;
    start = end + 1;
  }
  std::string relative;
  for (const std::string& segment : segments) {
    if (!relative.empty()) relative += '/';
    relative += segment;
  }
  if (segments.back().empty()) relative += "index.html";
  return relative;
}

std::string contentTypeFor(const std::string& path) {
  static constexpr std::array<std::pair<const char*, const char*>, 13> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".woff", "font/woff"},
      {".traineddata", "application/octet-stream"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".gz", "application/gzip"},
      {".ico", "image/x-icon"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

AssetServer::AssetServer(AssetServerOptions options)
    : options_(std::move(options)), server_(std::make_unique<Listener>(options_.requestTime)) {
  // Exclusive bind: cpp-httplib's default SO_REUSEPORT would let two copies share the port.
  server_->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  server_->set_default_headers({{"Cache-Control", kNoStore}});
  server_->set_payload_max_length(0);  // nothing here takes a body
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                    const std::exception_ptr&) { response.status = 500; });

  // Refusals that need no file: a foreign Host (a page of another origin reaching us through
  // DNS rebinding), another method, or a body. They are decided before any body is read.
  const auto refusal = [this](const httplib::Request& request) -> int {
    if (!allowedHost(request.get_header_value("Host"))) return 421;
    const std::string length = request.get_header_value("Content-Length");
    if (request.has_header("Transfer-Encoding") ||
        length.find_first_not_of('0') != std::string::npos) {
      return 413;
    }
    if (request.method != "GET" && request.method != "HEAD") return 405;
    return 0;
  };
  server_->set_pre_routing_handler(
      [refusal](const httplib::Request& request, httplib::Response& response) {
        const int status = refusal(request);
        if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
        response.status = status;
        if (status == 405) response.set_header("Allow", "GET, HEAD");
        return httplib::Server::HandlerResponse::Handled;
      });
  server_->set_expect_100_continue_handler(
      [refusal](const httplib::Request& request, httplib::Response& response) {
        const int status = refusal(request);
        if (status == 0) return 100;
        response.status = status;
        return status;
      });

  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string_view path =
        std::string_view(request.target).substr(0, request.target.find('?'));
    if (path == "/__ver") {
      response.set_content(options_.version, "text/plain");
      return;
    }
    std::optional<std::string> content;
    const auto relative = servedRelativePath(request.target);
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

bool AssetServer::allowedHost(const std::string& host) const {
  if (port_ <= 0) return false;
  const std::string value = lowerCase(host);
  const std::string port = ":" + std::to_string(port_);
  return value == "127.0.0.1" + port || value == "localhost" + port;
}

bool AssetServer::listen(const std::string& host, int port) {
  if (!server_->bind_to_port(host, port)) return false;
  port_ = port;
  return true;
}

int AssetServer::listenOnAnyPort(const std::string& host) {
  const int port = server_->bind_to_any_port(host);
  if (port > 0) port_ = port;
  return port;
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
