// Start-up of the host: take the port (or defer to a running copy of the same version), serve
// the embedded tree, open the window and hand the page its bridge functions.
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/browser_view.h"
#include "platform/file_dialog.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "src/asset_server.h"
#include "src/bridge.h"
#include "src/build_info.h"
#include "src/embedded_tree.h"
#include "src/relay.h"
#include "src/single_instance.h"
#include "src/tasks.h"
#include "src/upd.h"
#include "src/window_requests.h"

extern "C" const std::byte kv_web_zip_start[];
extern "C" const std::byte kv_web_zip_end[];

namespace {

constexpr const char* kCaption = "كلفورا";
constexpr const char* kRuntimeMissing =
    "WebView2 Runtime is required (it comes with Windows 11 and recent Windows 10). Install it "
    "from Microsoft: Evergreen WebView2 Runtime.";
constexpr const char* kNoDisplay = "مفيش شاشة متاحة (DISPLAY). شغّل البرنامج من سطح المكتب.";

std::filesystem::path hostDataDir() { return kv::platform::roamingConfigDir() / "Kelvora"; }

// A script the test build runs in every page of the window; never in the release executable.
std::string testPageScript() {
#if KELVORA_TEST_HOOKS
  if (const char* file = std::getenv("KELVORA_TEST_PAGE_SCRIPT")) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
#endif
  return {};
}

// One open window with what belongs to it. The gate goes first: background answers must not
// reach a window that is being taken down.
struct OpenWindow {
  std::unique_ptr<kv::platform::BrowserView> view;
  std::unique_ptr<kv::platform::FileDialog> dialog;
  std::shared_ptr<kv::bridge::ReplyGate> gate;
};

// The test build's switch that lets a WebDriver session drive the window.
bool automationRequested([[maybe_unused]] std::span<char*> args) {
#if KELVORA_TEST_HOOKS
  for (const char* arg : args) {
    if (std::string_view(arg) == "--automation") return true;
  }
#endif
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!kv::platform::displayAvailable()) {
    std::cerr << kCaption << ": " << kNoDisplay << '\n';
    return 1;
  }
  const kv::BuildInfo& build = kv::buildInfo();
  const std::string version(build.appVer);
  const std::string origin(kv::kOrigin);
  const std::filesystem::path dataDir = hostDataDir();
  const std::filesystem::path updateDir = dataDir / "updates";
  const long long embeddedCode = kv::upd::parseVersionCode(build.appVC);
  const bool updaterOn = build.updOn == "1";

  // Shared, because an update check on its own task may still use it while start-up unwinds.
  const std::shared_ptr<const kv::EmbeddedTree> embedded = kv::EmbeddedTree::open(
      std::span<const std::byte>(kv_web_zip_start,
                                 static_cast<std::size_t>(kv_web_zip_end - kv_web_zip_start)),
      "web/");

  kv::AssetServer server({
      .version = version,
      .embedded = embedded.get(),
      .activeDir = [updaterOn, updateDir, embeddedCode]() -> std::filesystem::path {
        return updaterOn ? kv::upd::ActiveDir(updateDir, embeddedCode) : std::filesystem::path();
      },
  });
  const auto outcome =
      kv::takePort([&server] { return server.listen(std::string(kv::kHost), kv::kPort); }, version,
                   [&origin] { return kv::runningVer(origin + "/__ver"); }, kv::killOthers,
                   [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  // A copy of this version serves: its engine opens the window, so both windows share one
  // storage. This copy shows no page, so it counts no start of an installed bundle either.
  if (outcome == kv::PortOutcome::Guest && kv::askForWindow(dataDir / kv::kWindowRequestFile)) {
    return 0;
  }
  if (outcome == kv::PortOutcome::Serving) server.start();

  // Before any page loads: bundles get the embedded credentials, and an installed bundle that
  // never confirmed itself is counted (and rolled back after its third start).
  kv::upd::setBundleHook([tree = embedded](const std::filesystem::path& folder) {
    return tree ? kv::upd::patchBundle(*tree, folder) : kv::upd::Error();
  });
  kv::upd::OnStart(updateDir);

  // Every background task (update checks, Drive and Gemini calls) belongs to this group, which
  // outlives the windows and is stopped when the last one closes.
  kv::TaskGroup tasks;
  const kv::upd::CheckSettings updater{
      .tag = std::string(build.updTag),
      .key = std::string(build.updKey),
      .base = std::string(build.updBase),
  };
  if (updaterOn) {
    kv::upd::startUpdateTask(
        tasks,
        [updater, updateDir, embeddedCode, stop = tasks.token()] {
          kv::upd::Check(
              kv::upd::HttpClient{.timeout = kv::upd::HttpClient{}.timeout, .stop = stop}, updater,
              updateDir, embeddedCode);
        },
        kv::upd::kFirstCheckDelay, kv::upd::kCheckPeriod);
  }

  const kv::platform::WindowOptions windowOptions{
      .title = std::string(kCaption) + " " + version,
      .width = 1280,
      .height = 800,
      .centre = true,
      .debug = false,
      .userDataDir = dataDir,
      .allowedOrigin = origin,
      .closeFlush = kv::bridge::kCloseFlush,
      .closeFlushLimit = std::chrono::milliseconds(3'000),
      .pageScript = testPageScript(),
      .automation = automationRequested(std::span<char*>(argv, static_cast<std::size_t>(argc))),
  };
  auto created = kv::platform::createBrowserView(windowOptions);
  if (!created.view) {
    kv::platform::showErrorMessage(kCaption, kRuntimeMissing);
    return 0;
  }
  const kv::relay::RelayConfig relay = kv::relay::makeRelayConfig(dataDir);
  const auto setUp = [&](std::unique_ptr<kv::platform::BrowserView> view) {
    OpenWindow window{.view = std::move(view), .dialog = nullptr, .gate = nullptr};
    kv::platform::showMaximised(window.view->windowHandle());
    window.dialog = kv::platform::createFileDialog(window.view->windowHandle());
    window.gate = kv::bridge::bindBridge(
        *window.view, {
                          .dialog = window.dialog.get(),
                          .drive =
                              [&tasks, &relay](kv::bridge::Reply reply) {
                                return kv::relay::driveBinding(tasks, relay, std::move(reply));
                              },
                          .updOn = updaterOn,
                          .updater = updater,
                          .updateDir = updateDir,
                          .embeddedCode = embeddedCode,
                          .tasks = &tasks,
                      });
    window.view->navigate(origin + "/index.html");
    return window;
  };
  std::vector<OpenWindow> windows;
  windows.push_back(setUp(std::move(created.view)));
  kv::platform::BrowserView& first = *windows.front().view;

  // Later copies of this version ask here for their window; it opens on the UI thread.
  kv::WindowRequests requests([&first, &windows, &setUp, &windowOptions] {
    first.dispatch([&first, &windows, &setUp, &windowOptions] {
      if (auto sibling = first.openSibling(windowOptions)) {
        windows.push_back(setUp(std::move(sibling)));
      }
    });
  });
  if (outcome == kv::PortOutcome::Serving) requests.start(dataDir / kv::kWindowRequestFile);

  first.run();

  requests.stop();
  for (OpenWindow& window : windows) window.gate->close();
  // Stopped tasks end within about a second (a request is abandoned, a sign-in stops waiting).
  const bool allEnded = tasks.stop();
  for (OpenWindow& window : windows) window.view->destroy();
  if (!allEnded) {
    // A task still running may use what start-up set up; the process ends around it.
    std::_Exit(0);
  }
  return 0;
}
