#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/browser_view.h"
#include "platform/file_dialog.h"
#include "src/tasks.h"
#include "src/upd.h"

// Binds the page's native functions into the browser view.
namespace kv::bridge {

// Asked of the page before its window closes (the body of an async function): the store's
// flush-all, which settles once every pending write is committed.
inline constexpr const char* kCloseFlush =
    "return typeof window.__kvFlush === 'function' ? window.__kvFlush().then(() => null) : null;";

// A JavaScript string literal holding the text (JSON string syntax); invalid UTF-8 becomes
// U+FFFD.
std::string jsonStringLiteral(std::string_view text);

// The way from background tasks to one window. Tasks may outlive the window, so they hold the
// gate, never the view: once closed, answers are dropped.
class ReplyGate {
 public:
  explicit ReplyGate(platform::BrowserView& view) : view_(&view) {}
  // On the UI thread, before the view is destroyed.
  void close();
  // Any thread: runs `script` in the page on the UI thread while the gate is open.
  void evaluate(std::string script);

 private:
  std::shared_ptr<ReplyGate> self();
  std::mutex mutex_;
  platform::BrowserView* view_;
  std::weak_ptr<ReplyGate> weakSelf_;
  friend std::shared_ptr<ReplyGate> openGate(platform::BrowserView& view);
};
std::shared_ptr<ReplyGate> openGate(platform::BrowserView& view);

// Hands an asynchronous answer to the page: on the UI thread, window.__driveCb(id, answer).
// Safe to call from any thread, also after the window is gone.
using Reply = std::function<void(std::string id, std::string answer)>;
Reply pageReply(std::shared_ptr<ReplyGate> gate);

// Builds the body of kelvorDrive(operation, argumentsJson, callbackId) around the reply path.
using DriveBinding = std::function<platform::BoundFunction(Reply reply)>;

struct BridgeOptions {
  platform::FileDialog* dialog = nullptr;  // must outlive the view
  DriveBinding drive{};                    // kelvorDrive is bound only when set
  bool updOn = false;                      // kelvorUpd is bound only when true
  upd::CheckSettings updater{};
  std::filesystem::path updateDir{};
  long long embeddedCode = 0;
  TaskGroup* tasks = nullptr;  // runs kelvorUpd's work; must outlive the view. Required for it.
};

// kelvorSave, kelvorExport, kelvorDrive, kelvorOpen, kelvorAuto, kelvorAutoPart and kelvorUpd,
// in this order.
// Returns the gate of the view's answers, which the caller closes before destroying the view.
std::shared_ptr<ReplyGate> bindBridge(platform::BrowserView& view, const BridgeOptions& options);

}  // namespace kv::bridge
