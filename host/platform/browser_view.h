#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kv::platform {

struct WindowOptions {
  std::string title;
  int width = 1280;
  int height = 800;
  bool centre = true;
  bool debug = false;  // off: no context menu, no inspector
  std::filesystem::path userDataDir;
  // The only origin the window shows and the only one whose top-level page may call bound
  // functions, e.g. "http://127.0.0.1:38417".
  std::string allowedOrigin;
  // Asked of a page of the allowed origin when the user closes the window: the body of an
  // async function (its promise is awaited). The window closes when it settles, or after
  // closeFlushLimit, whichever comes first. Empty: the window closes at once.
  std::string closeFlush{};
  std::chrono::milliseconds closeFlushLimit{3'000};
  // Extra script run at the end of loading in the top frame of every page of the allowed
  // origin; empty for none.
  std::string pageScript{};
  // Test build only: the view is driven through WebKit automation (a WebDriver session takes
  // this very view), and page errors are kept in window.__kvPageErrors from document start.
  bool automation = false;
};

// Arguments arrive decoded to text; the result is JSON-encoded into the page's promise,
// std::nullopt resolving it with null. Runs on the UI thread.
using BoundFunction =
    std::function<std::optional<nlohmann::json>(const std::vector<std::string>& args)>;

// One top-level window with an embedded browser view. All methods but dispatch() must be
// called on the UI thread (the thread that created the view).
class BrowserView {
 public:
  virtual ~BrowserView() = default;
  BrowserView() = default;
  BrowserView(const BrowserView&) = delete;
  BrowserView& operator=(const BrowserView&) = delete;

  // Native window handle (GtkWindow* on Linux, HWND on Windows).
  virtual void* windowHandle() = 0;
  // Makes window[name] a function in every page loaded afterwards, before its scripts run.
  // A call with another number of arguments than `arity` rejects with
  // "function arguments mismatch".
  virtual void bind(const std::string& name, std::size_t arity, BoundFunction function) = 0;
  virtual void navigate(const std::string& url) = 0;
  virtual void evaluate(const std::string& script) = 0;
  // Thread-safe: queues the action to run on the UI thread, in queue order.
  virtual void dispatch(std::function<void()> action) = 0;
  // Message loop; returns when this window and every sibling have been closed.
  virtual void run() = 0;
  virtual void destroy() = 0;
  // A further window that shares this one's browser engine and storage (one IndexedDB, one
  // localStorage, messages between the two pages); `options.userDataDir` is not used. Null when
  // the backend cannot make one. Call on the UI thread.
  virtual std::unique_ptr<BrowserView> openSibling(const WindowOptions& /*options*/) {
    return nullptr;
  }
};

struct CreateResult {
  std::unique_ptr<BrowserView> view;
  std::string error;  // set when view is null
};

CreateResult createBrowserView(const WindowOptions& options);

// False when no window can be shown at all (on Linux: the toolkit finds no display to open).
// Checked before start-up takes the port or counts a start, since such a copy can only exit.
bool displayAvailable();

// Shows the window maximised (ShowWindow(SW_SHOWMAXIMIZED) on Windows).
void showMaximised(void* windowHandle);

}  // namespace kv::platform
