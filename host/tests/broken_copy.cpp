// Stands in for a copy of the host whose version probe fails: it holds the fixed port and
// answers "/__ver" with status 500. Built under the host's image name.
#include <httplib.h>

int main() {
  httplib::Server server;
  server.Get("/__ver",
             [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
  return server.listen("127.0.0.1", 38417) ? 0 : 1;
}
