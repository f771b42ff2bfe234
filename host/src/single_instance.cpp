#include "src/single_instance.h"

#include <curl/curl.h>

#include <chrono>
#include <thread>

#include "platform/processes.h"
#include "src/build_info.h"

namespace kv {

namespace {

constexpr std::size_t kMaxVersionBytes = 64;

// Appends only the room left below 64 bytes. For example, with 60 bytes held and a chunk of 10, 4
// bytes go in, and the 0 returned ends the transfer.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& body = *static_cast<std::string*>(target);
  const std::size_t total = size * count;
  const std::size_t room = kMaxVersionBytes - body.size();
  body.append(data, std::min(total, room));
  // Returning less than given stops the transfer once 64 bytes are in.
  return body.size() >= kMaxVersionBytes ? 0 : total;
}

}  // namespace

std::string runningVer(const std::string& probeUrl) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return {};
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, probeUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 1500L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // "*" keeps the probe off any configured proxy.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // The stop forced by collectBody shows up as CURLE_WRITE_ERROR; with a full body it still counts
  // as an answer.
  const bool stoppedAtLimit = result == CURLE_WRITE_ERROR && body.size() >= kMaxVersionBytes;
  if (result != CURLE_OK && !stoppedAtLimit) return {};
  // A zero status means no HTTP answer arrived at all.
  if (status == 0) return {};
  return status == 200 ? body : "old";
}

void killOthers() {
  // Passing our own process id spares this process.
  platform::killProcessesByImageName(std::string(kImageName), platform::currentProcessId());
}

PortOutcome takePort(const std::function<bool()>& tryListen, const std::string& ownVersion,
                     const std::function<std::string()>& probe,
                     const std::function<void()>& endOthers,
                     const std::function<void(int)>& sleepMs) {
  if (tryListen()) return PortOutcome::Serving;
  // An empty probe answer, from a holder that did not reply, differs from a non-empty own version,
  // so that holder is ended as well.
  if (probe() == ownVersion) return PortOutcome::Guest;
  endOthers();
  // At most 4 s of retries in all.
  for (int attempt = 0; attempt < 8; ++attempt) {
    sleepMs(500);
    if (tryListen()) return PortOutcome::Serving;
  }
  return PortOutcome::NoServer;
}

}  // namespace kv
