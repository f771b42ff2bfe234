#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/browser_view.h"
#include "platform/file_dialog.h"
#include "src/upd.h"

// Binds the page's native functions into the browser view.
namespace kv::bridge {

// A JavaScript string literal holding the text (JSON string syntax); invalid UTF-8 becomes
// U+FFFD.
std::string jsonStringLiteral(std::string_view text);

// Hands an asynchronous answer to the page: on the UI thread, window.__driveCb(id, answer).
// Safe to call from any thread.
using Reply = std::function<void(std::string id, std::string answer)>;
Reply pageReply(platform::BrowserView& view);

// Builds the body of kelvorDrive(operation, argumentsJson, callbackId) around the reply path.
using DriveBinding = std::function<platform::BoundFunction(Reply reply)>;

struct BridgeOptions {
  platform::FileDialog* dialog = nullptr;  // must outlive the view
  DriveBinding drive{};                    // kelvorDrive is bound only when set
  bool updOn = false;                      // kelvorUpd is bound only when true
  upd::CheckSettings updater{};
  std::filesystem::path updateDir{};
  long long embeddedCode = 0;
};

// kelvorSave, kelvorExport, kelvorDrive, kelvorOpen, kelvorAuto and kelvorUpd, in this order.
void bindBridge(platform::BrowserView& view, const BridgeOptions& options);

}  // namespace kv::bridge
