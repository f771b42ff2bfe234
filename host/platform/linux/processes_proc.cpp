#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/processes.h"

namespace kv::platform {

namespace fs = std::filesystem;

namespace {

// Pids of processes whose executable file is named imageName, read from /proc/<pid>/exe.
std::vector<pid_t> processesNamed(const std::string& imageName, int exceptPid) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == exceptPid) continue;
    std::error_code linkError;
    fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
    if (linkError) continue;
    std::string exeName = exe.filename().string();
    // A replaced binary shows as "<path> (deleted)".
    if (const auto deleted = exeName.rfind(" (deleted)");
        deleted != std::string::npos && deleted + 10 == exeName.size()) {
      exeName.resize(deleted);
    }
    if (exeName == imageName) found.push_back(pid);
  }
  return found;
}

}  // namespace

int currentProcessId() { return static_cast<int>(getpid()); }

void killProcessesByImageName(const std::string& imageName, int exceptPid) {
  const auto targets = processesNamed(imageName, exceptPid);
  for (const pid_t pid : targets) kill(pid, SIGKILL);
  // Like taskkill, return once the processes are gone (bounded, in case one is stuck).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (const pid_t pid : targets) {
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      if (fs::exists("/proc/" + std::to_string(pid) + "/exe") == false) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

}  // namespace kv::platform
