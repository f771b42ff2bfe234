// The application window on Linux: a GTK window holding a WebKitGTK view. Bound functions
// travel as script messages with a reply; only the top frame of a page of the allowed origin
// gets them, and the view never leaves that origin.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <chrono>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/bridge_calls.h"
#include "platform/browser_view.h"
#include "platform/origin_rules.h"
#include "platform/system_browser.h"

namespace kv::platform {
namespace {

constexpr const char* kHandlerName = "kelvoraBridge";

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// Actions handed over from any thread, run in order on the UI thread. Shared with the idle
// source so a source still pending when the view goes away finds the queue closed.
struct DispatchQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> actions;
  bool scheduled = false;
  bool closed = false;
};

gboolean drainQueue(gpointer data) {
  auto& queue = **static_cast<std::shared_ptr<DispatchQueue>*>(data);
  std::deque<std::function<void()>> batch;
  {
    const std::lock_guard lock(queue.mutex);
    if (queue.closed || queue.actions.empty()) {
      queue.scheduled = false;
      return G_SOURCE_REMOVE;
    }
    batch.swap(queue.actions);
  }
  for (auto& action : batch) {
    {
      const std::lock_guard lock(queue.mutex);
      if (queue.closed) break;
    }
    try {
      action();
    } catch (const std::exception& error) {
      std::cerr << "kelvora: dispatched action failed: " << error.what() << '\n';
    } catch (...) {
      std::cerr << "kelvora: dispatched action failed\n";
    }
  }
  // Actions queued meanwhile run on the next pass, after other pending events.
  return G_SOURCE_CONTINUE;
}

void releaseQueueRef(gpointer data) { delete static_cast<std::shared_ptr<DispatchQueue>*>(data); }

// Creates the folder (and parents) readable by the owner only; failure is reported on
// stderr, since the view can still run, only without keeping its data.
void ensurePrivateDir(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error) {
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  }
  if (error) {
    std::cerr << "kelvora: cannot prepare " << dir << ": " << error.message() << '\n';
  }
}

std::string permissionQuestion(bool camera, bool microphone) {
  if (camera && microphone) return "الصفحة عايزة تستخدم الكاميرا والميكروفون. تسمح؟";
  if (camera) return "الصفحة عايزة تستخدم الكاميرا. تسمح؟";
  return "الصفحة عايزة تستخدم الميكروفون. تسمح؟";
}

// Windows of this process that are open; the message loop ends with the last one.
int& openWindows() {
  static int count = 0;
  return count;
}

class WebKitBrowserView;

// A close that waits for the page's flush. Both the page's answer and the time limit hold it;
// the first to come closes the window, and a view that went away meanwhile clears `view`.
struct CloseWait {
  WebKitBrowserView* view = nullptr;
  bool done = false;
};
using CloseWaitRef = std::shared_ptr<CloseWait>;

constexpr const char* kClipboardQuestion = "الصفحة عايزة تقرا اللي متنسخ في الحافظة. تسمح؟";
constexpr const char* kAllowLabel = "اسمح";
constexpr const char* kDenyLabel = "ارفض";

class WebKitBrowserView final : public BrowserView {
 public:
  static CreateResult create(const WindowOptions& options, WebKitWebContext* shared = nullptr);
  ~WebKitBrowserView() override;
  WebKitBrowserView(const WebKitBrowserView&) = delete;
  WebKitBrowserView& operator=(const WebKitBrowserView&) = delete;
  WebKitBrowserView(WebKitBrowserView&&) = delete;
  WebKitBrowserView& operator=(WebKitBrowserView&&) = delete;

  void* windowHandle() override { return window_; }
  void bind(const std::string& name, std::size_t arity, BoundFunction function) override;
  void navigate(const std::string& url) override;
  void evaluate(const std::string& script) override;
  void dispatch(std::function<void()> action) override;
  void run() override;
  void destroy() override;
  std::unique_ptr<BrowserView> openSibling(const WindowOptions& options) override;

  // The page's flush settled or took too long: the window goes.
  static void finishClose(const CloseWaitRef& wait);

 private:
  explicit WebKitBrowserView(const std::string& allowedOrigin)
      : allowedOrigin_(originOf(allowedOrigin)), token_(bridge::newToken()) {}

  bool build(const WindowOptions& options, WebKitWebContext* shared, std::string& error);
  bool makeContext(const WindowOptions& options, std::string& error);
  bool buildWindow(const WindowOptions& options, std::string& error);
  void addPageScript(const std::string& source);
  void forgetWindow();

#if KELVORA_TEST_HOOKS
  static WebKitWebView* onAutomationCreateView(WebKitAutomationSession* session, gpointer self);
  static void onAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer self);
  void addErrorCatcher();
#endif
  static gboolean onDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void onWindowDestroyed(GtkWidget* widget, gpointer self);
  static gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  static gboolean onScriptMessage(WebKitUserContentManager* manager, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self);

  bool fromAllowedTopPage() const;
  void askPermission(WebKitPermissionRequest* request, const std::string& question);

  const std::string allowedOrigin_;
  const std::string token_;
  bool debug_ = false;
  bool automation_ = false;
  bool controlled_ = false;
  std::string closeFlush_;
  std::chrono::milliseconds closeFlushLimit_{0};
  CloseWaitRef closing_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* webView_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebContext> context_;
  bridge::Bindings bindings_;
  std::shared_ptr<DispatchQueue> queue_ = std::make_shared<DispatchQueue>();
};

CreateResult WebKitBrowserView::create(const WindowOptions& options, WebKitWebContext* shared) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return {.view = nullptr, .error = "cannot open the display"};
  }
  std::unique_ptr<WebKitBrowserView> view(new WebKitBrowserView(options.allowedOrigin));
  std::string error;
  if (!view->build(options, shared, error)) return {.view = nullptr, .error = error};
  return {.view = std::move(view), .error = {}};
}

std::unique_ptr<BrowserView> WebKitBrowserView::openSibling(const WindowOptions& options) {
  if (!context_) return nullptr;
  return std::move(create(options, context_.get()).view);
}

bool WebKitBrowserView::build(const WindowOptions& options, WebKitWebContext* shared,
                              std::string& error) {
  debug_ = options.debug;
#if KELVORA_TEST_HOOKS
  automation_ = options.automation;
  // Only the window that owns the engine is handed to the session; later windows are ordinary.
  controlled_ = automation_ && shared == nullptr;
#endif
  closeFlush_ = options.closeFlush;
  closeFlushLimit_ = options.closeFlushLimit;
  if (shared != nullptr) {
    // One context is one engine: its storage and its pages' messages are shared.
    context_.reset(WEBKIT_WEB_CONTEXT(g_object_ref(shared)));  // NOLINT
  } else if (!makeContext(options, error)) {
    return false;
  }
  return buildWindow(options, error);
}

bool WebKitBrowserView::makeContext(const WindowOptions& options, std::string& error) {
  // Relative joins (no configuration folder) are anchored at the working folder.
  std::error_code ignored;
  const std::filesystem::path base = std::filesystem::absolute(options.userDataDir, ignored);
  const std::filesystem::path dataDir = base / "webkit-data";
  const std::filesystem::path cacheDir = base / "webkit-cache";
  if (!options.userDataDir.empty()) ensurePrivateDir(base);
  ensurePrivateDir(dataDir);
  ensurePrivateDir(cacheDir);

  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", dataDir.c_str(), "base-cache-directory", cacheDir.c_str(), nullptr));
  if (!data) {
    error = "cannot create the website data manager";
    return false;
  }
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data.get()),
      (dataDir / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!context_) {
    error = "cannot create the browser context";
    return false;
  }
#if KELVORA_TEST_HOOKS
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
  }
#endif
  return true;
}

bool WebKitBrowserView::buildWindow(const WindowOptions& options, std::string& error) {
  content_.reset(webkit_user_content_manager_new());
  if (!content_) {
    error = "cannot create the browser context";
    return false;
  }
  if (webkit_user_content_manager_register_script_message_handler_with_reply(
          content_.get(), kHandlerName, nullptr) == FALSE) {
    error = "cannot register the bridge";
    return false;
  }
  g_signal_connect(content_.get(),
                   (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(onScriptMessage), this);

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), debug_ ? TRUE : FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);

  auto* webView = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW,  // NOLINT
      "web-context", context_.get(), "user-content-manager", content_.get(), "settings",
      settings.get(), "is-controlled-by-automation", controlled_ ? TRUE : FALSE, nullptr));
  if (webView == nullptr) {
    error = "cannot create the browser view";
    return false;
  }
  webView_ = webView;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  gtk_window_set_resizable(window, TRUE);
  if (options.centre) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webView_));
  gtk_widget_grab_focus(GTK_WIDGET(webView_));

  ++openWindows();
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onWindowDestroyed), this);
  if (!options.pageScript.empty()) addPageScript(options.pageScript);
#if KELVORA_TEST_HOOKS
  if (automation_) addErrorCatcher();
  // The session closes its browsing context when it ends: the window closes the way the user
  // closes it, page flush included, and the host ends with its last window.
  if (controlled_) {
    g_signal_connect(webView_, "close", G_CALLBACK(+[](WebKitWebView* /*view*/, gpointer window) {
                       gtk_window_close(GTK_WINDOW(window));
                     }),
                     window_);
  }
#endif
  g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(webView_, "permission-request", G_CALLBACK(onPermissionRequest), this);
  return true;
}

WebKitBrowserView::~WebKitBrowserView() {
  destroy();
  if (closing_) closing_->view = nullptr;
  if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    webkit_user_content_manager_unregister_script_message_handler(content_.get(), kHandlerName);
  }
}

void WebKitBrowserView::bind(const std::string& name, std::size_t arity, BoundFunction function) {
  bindings_.insert_or_assign(name,
                             bridge::Binding{.arity = arity, .function = std::move(function)});
  if (!content_ || allowedOrigin_.empty()) return;  // no origin: no page gets the bridge
  // Only pages of our own origin get the script, and only in their top frame.
  const std::string pattern = allowListPattern(allowedOrigin_);
  const std::array<const gchar*, 2> allowList = {pattern.c_str(), nullptr};
  const std::string source = bridge::bindingScript(kHandlerName, token_, name);
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList.data(), nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
}

void WebKitBrowserView::addPageScript(const std::string& source) {
  if (!content_ || allowedOrigin_.empty()) return;
  const std::string pattern = allowListPattern(allowedOrigin_);
  const std::array<const gchar*, 2> allowList = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, allowList.data(), nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
}

void WebKitBrowserView::navigate(const std::string& url) {
  if (webView_ != nullptr) webkit_web_view_load_uri(webView_, url.c_str());
}

void WebKitBrowserView::evaluate(const std::string& script) {
  if (webView_ == nullptr) return;
  webkit_web_view_evaluate_javascript(webView_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebKitBrowserView::dispatch(std::function<void()> action) {
  const std::lock_guard lock(queue_->mutex);
  if (queue_->closed) return;
  queue_->actions.push_back(std::move(action));
  if (queue_->scheduled) return;
  queue_->scheduled = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, drainQueue, new std::shared_ptr<DispatchQueue>(queue_),
                  releaseQueueRef);
}

void WebKitBrowserView::run() {
  if (window_ != nullptr) gtk_main();
}

void WebKitBrowserView::destroy() {
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->actions.clear();
  }
  if (window_ != nullptr) gtk_widget_destroy(window_);  // onWindowDestroyed forgets it
}

void WebKitBrowserView::forgetWindow() {
  if (webView_ != nullptr) g_signal_handlers_disconnect_by_data(webView_, this);
  webView_ = nullptr;
  window_ = nullptr;
}

#if KELVORA_TEST_HOOKS
// Classic WebDriver cannot read the console, so the page keeps its own errors where a test can
// ask for them. Runs before any of the page's scripts.
constexpr const char* kErrorCatcher = R"js((() => {
  const errors = [];
  Object.defineProperty(window, "__kvPageErrors", { value: errors });
  const text = (value) => (value && value.stack ? String(value.stack) : String(value));
  addEventListener("error", (event) => errors.push(text(event.error ?? event.message)));
  addEventListener("unhandledrejection", (event) => errors.push(text(event.reason)));
  const original = console.error;
  console.error = function (...args) {
    errors.push(args.map(text).join(" "));
    return original.apply(this, args);
  };
})();)js";

void WebKitBrowserView::addErrorCatcher() {
  if (!content_) return;
  WebKitUserScript* script =
      webkit_user_script_new(kErrorCatcher, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
}

// A WebDriver session asks for a browsing context: it gets the host's own view, so the test
// drives the real window with its real bridge, origin rules and asset server.
WebKitWebView* WebKitBrowserView::onAutomationCreateView(WebKitAutomationSession* /*session*/,
                                                         gpointer self) {
  return static_cast<WebKitBrowserView*>(self)->webView_;
}

void WebKitBrowserView::onAutomationStarted(WebKitWebContext* /*context*/,
                                            WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Kelvora");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateView), self);
}
#endif

gboolean WebKitBrowserView::onDeleteEvent(GtkWidget* /*widget*/, GdkEvent* /*event*/,
                                          gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  if (view->closing_) return TRUE;  // already waiting for the page
  if (view->closeFlush_.empty() || !view->fromAllowedTopPage()) return FALSE;
  view->closing_ = std::make_shared<CloseWait>(CloseWait{.view = view, .done = false});
  // The page writes what it still holds; its answer, or the limit, lets the window go.
  webkit_web_view_call_async_javascript_function(
      view->webView_, view->closeFlush_.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<CloseWaitRef> wait(static_cast<CloseWaitRef*>(data));
        GError* error = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error));  // NOLINT
        if (error != nullptr) g_error_free(error);      // a failed flush still closes
        finishClose(*wait);
      },
      new CloseWaitRef(view->closing_));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(view->closeFlushLimit_.count()),
      +[](gpointer data) -> gboolean {
        finishClose(*static_cast<CloseWaitRef*>(data));
        return G_SOURCE_REMOVE;
      },
      new CloseWaitRef(view->closing_),
      +[](gpointer data) { delete static_cast<CloseWaitRef*>(data); });
  return TRUE;
}

void WebKitBrowserView::finishClose(const CloseWaitRef& wait) {
  if (wait->done) return;
  wait->done = true;
  WebKitBrowserView* view = wait->view;
  if (view != nullptr && view->window_ != nullptr) gtk_widget_destroy(view->window_);
}

void WebKitBrowserView::onWindowDestroyed(GtkWidget* /*widget*/, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  view->forgetWindow();
  if (view->closing_) view->closing_->view = nullptr;
  // The loop ends with the last window, so sibling windows keep running on their own.
  if (--openWindows() <= 0 && gtk_main_level() > 0) gtk_main_quit();
}

gboolean WebKitBrowserView::onContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/,
                                          GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/,
                                          gpointer self) {
  return static_cast<WebKitBrowserView*>(self)->debug_ ? FALSE : TRUE;
}

gboolean WebKitBrowserView::onDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  const char* uri = nullptr;
  bool topLevel = false;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    topLevel = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    topLevel = webkit_response_policy_decision_is_main_frame_main_resource(response) != FALSE;
  }
  if (uri == nullptr) return FALSE;
  const NavigationVerdict verdict = judgeNavigation(uri, view->allowedOrigin_);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // Frames may load web content, so only links the window can never show (mail, phone,
    // unknown schemes) are settled here; a web page's frame is known once its response comes.
    const std::string scheme = g_uri_peek_scheme(uri) == nullptr ? "" : g_uri_peek_scheme(uri);
    if (verdict == NavigationVerdict::Load || scheme == "http" || scheme == "https" ||
        scheme == "about" || scheme == "data" || scheme == "blob") {
      return FALSE;
    }
    topLevel = true;
  }
  if (!topLevel || verdict == NavigationVerdict::Load) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);  // one window only
      return TRUE;
    }
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::OpenOutside) openInSystemBrowser(uri);
  return TRUE;
}

gboolean WebKitBrowserView::onLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/,
                                         gchar* uri, GError* error, gpointer self) {
  // A foreign top-level address that could not be reached (so no response was judged):
  // keep our page instead of an error page, and let the user's browser try it.
  auto* view = static_cast<WebKitBrowserView*>(self);
  const NavigationVerdict verdict = judgeNavigation(uri, view->allowedOrigin_);
  if (verdict == NavigationVerdict::Load) return FALSE;
  const bool refusedByUs = g_error_matches(
      error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  if (!refusedByUs && verdict == NavigationVerdict::OpenOutside) openInSystemBrowser(uri);
  return TRUE;
}

bool WebKitBrowserView::fromAllowedTopPage() const {
  if (webView_ == nullptr || allowedOrigin_.empty()) return false;
  const char* uri = webkit_web_view_get_uri(webView_);
  return uri != nullptr && originOf(uri) == allowedOrigin_;
}

gboolean WebKitBrowserView::onScriptMessage(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                            WebKitScriptMessageReply* reply, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  // The token is known only to the script in our own page's top frame; with the page
  // address check this drops messages from frames and foreign pages.
  std::optional<bridge::Call> call;
  if (jsc_value_is_string(value) != FALSE && view->fromAllowedTopPage()) {
    const GCharPtr text(jsc_value_to_string(value));
    call = bridge::parseCall(text.get(), view->token_);
  }
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, "refused");
    return TRUE;
  }
  const std::string answer = bridge::answer(view->bindings_, *call);
  GObjectPtr<JSCValue> result(jsc_value_new_string(jsc_value_get_context(value), answer.c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
  return TRUE;
}

gboolean WebKitBrowserView::onPermissionRequest(WebKitWebView* /*view*/,
                                                WebKitPermissionRequest* request, gpointer self) {
  auto* view = static_cast<WebKitBrowserView*>(self);
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    view->askPermission(
        request,
        permissionQuestion(webkit_user_media_permission_is_for_video_device(media) != FALSE,
                           webkit_user_media_permission_is_for_audio_device(media) != FALSE));
    return TRUE;
  }
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    view->askPermission(request, kClipboardQuestion);
    return TRUE;
  }
  webkit_permission_request_deny(request);  // nothing else is ever granted
  return TRUE;
}

void WebKitBrowserView::askPermission(WebKitPermissionRequest* request,
                                      const std::string& question) {
  GtkWidget* dialog = gtk_message_dialog_new(
      window_ == nullptr ? nullptr : GTK_WINDOW(window_),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_widget_set_direction(dialog, GTK_TEXT_DIR_RTL);
  gtk_window_set_title(GTK_WINDOW(dialog), "كلفورا");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), kAllowLabel, GTK_RESPONSE_ACCEPT, kDenyLabel,
                         GTK_RESPONSE_REJECT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  // The dialog holds the request until the user answers; closing it any other way denies.
  g_object_set_data_full(G_OBJECT(dialog), "kelvora-request", g_object_ref(request),
                         g_object_unref);
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog* self, gint response, gpointer /*data*/) {
                     auto* pending = static_cast<WebKitPermissionRequest*>(
                         g_object_get_data(G_OBJECT(self), "kelvora-request"));
                     if (response == GTK_RESPONSE_ACCEPT) {
                       webkit_permission_request_allow(pending);
                     } else {
                       webkit_permission_request_deny(pending);
                     }
                     gtk_widget_destroy(GTK_WIDGET(self));
                   }),
                   nullptr);
  gtk_widget_show_all(dialog);
}

}  // namespace

bool displayAvailable() { return gtk_init_check(nullptr, nullptr) != FALSE; }

CreateResult createBrowserView(const WindowOptions& options) {
  return WebKitBrowserView::create(options);
}

void showMaximised(void* windowHandle) {
  if (windowHandle == nullptr) return;
  GtkWidget* window = static_cast<GtkWidget*>(windowHandle);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
}

}  // namespace kv::platform
