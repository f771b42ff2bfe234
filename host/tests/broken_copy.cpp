// Stands in for a copy of the host whose version probe fails: it holds the fixed port and
// answers "/__ver" with status 500. Built under the host's image name.
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include <httplib.h>

int main() {
  httplib::Server server;
  server.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  server.Get("/__ver",
             [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
  // The copy of an earlier test may still be letting go of the port.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (server.bind_to_port("127.0.0.1", 38417)) return server.listen_after_bind() ? 0 : 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 1;
}
