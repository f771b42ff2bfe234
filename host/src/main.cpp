// Start-up of the host: take the port (or defer to a running copy of the same version), serve
// the embedded tree, open the window and hand the page its bridge functions.
#include <chrono>
#include <cstddef>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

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
#include "src/upd.h"

extern "C" const std::byte kv_web_zip_start[];
extern "C" const std::byte kv_web_zip_end[];

namespace {

constexpr const char* kCaption = "كلفورا";
constexpr const char* kRuntimeMissing =
    "WebView2 Runtime is required (it comes with Windows 11 and recent Windows 10). Install it "
    "from Microsoft: Evergreen WebView2 Runtime.";
constexpr const char* kNoDisplay = "مفيش شاشة متاحة (DISPLAY). شغّل البرنامج من سطح المكتب.";

std::filesystem::path hostDataDir() { return kv::platform::roamingConfigDir() / "Kelvora"; }

}  // namespace

int main() {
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
  if (outcome == kv::PortOutcome::Serving) server.start();

  // Before any page loads: bundles get the embedded credentials, and an installed bundle that
  // never confirmed itself is counted (and rolled back after its third start).
  kv::upd::setBundleHook([tree = embedded](const std::filesystem::path& folder) {
    return tree ? kv::upd::patchBundle(*tree, folder) : kv::upd::Error();
  });
  kv::upd::OnStart(updateDir);

  const kv::upd::CheckSettings updater{
      .tag = std::string(build.updTag),
      .key = std::string(build.updKey),
      .base = std::string(build.updBase),
  };
  std::optional<kv::upd::UpdateTask> updateTask;
  if (updaterOn) {
    updateTask.emplace(
        [updater, updateDir, embeddedCode] {
          kv::upd::Check(kv::upd::HttpClient{}, updater, updateDir, embeddedCode);
        },
        kv::upd::kFirstCheckDelay, kv::upd::kCheckPeriod);
  }

  auto created = kv::platform::createBrowserView({
      .title = std::string(kCaption) + " " + version,
      .width = 1280,
      .height = 800,
      .centre = true,
      .debug = false,
      .userDataDir = dataDir,
      .allowedOrigin = origin,
  });
  if (!created.view) {
    kv::platform::showErrorMessage(kCaption, kRuntimeMissing);
    return 0;
  }
  kv::platform::BrowserView& view = *created.view;
  kv::platform::showMaximised(view.windowHandle());

  const auto dialog = kv::platform::createFileDialog(view.windowHandle());
  kv::bridge::bindBridge(
      view, {
                .dialog = dialog.get(),
                .drive =
                    [relay = kv::relay::makeRelayConfig(dataDir)](kv::bridge::Reply reply) {
                      return kv::relay::driveBinding(relay, std::move(reply));
                    },
                .updOn = updaterOn,
                .updater = updater,
                .updateDir = updateDir,
                .embeddedCode = embeddedCode,
            });

  view.navigate(origin + "/index.html");
  view.run();
  view.destroy();
  return 0;
}
