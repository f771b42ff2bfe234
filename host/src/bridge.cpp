/*
 * Connects the page's native function names to file, backup, Drive and update work. Synchronous
 * bindings answer at once with a JSON string. kelvorDrive and kelvorUpd answer later from
 * background tasks through one shared ReplyGate, which evaluates window.__driveCb on the UI
 * thread; closing the gate cuts off every such path.
 */
#include "src/bridge.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "src/file_bridge.h"

namespace kv::bridge {

std::string jsonStringLiteral(std::string_view text) {
  // Compact output with ensure_ascii off, so non-ASCII text stays raw UTF-8 inside the literal.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<ReplyGate> openGate(platform::BrowserView& view) {
  auto gate = std::make_shared<ReplyGate>(view);
  // The weak self-reference lets evaluate give its queued work a shared owner without creating an
  // ownership cycle.
  gate->weakSelf_ = gate;
  return gate;
}

std::shared_ptr<ReplyGate> ReplyGate::self() { return weakSelf_.lock(); }

void ReplyGate::close() {
  const std::lock_guard guard(mutex_);
  view_ = nullptr;
}

void ReplyGate::evaluate(std::string script) {
  const std::lock_guard guard(mutex_);
  // The lock is held while dispatching, so close cannot finish between this check and the
  // queueing.
  if (view_ == nullptr) return;
  // The captured owner keeps the gate alive until the queued work runs, even after every caller
  // has released it.
  view_->dispatch([gate = self(), script = std::move(script)] {
    // Runs on the UI thread, which is also the one that closes the gate.
    platform::BrowserView* view = nullptr;
    {
      const std::lock_guard held(gate->mutex_);
      view = gate->view_;
    }
    // The view is read again because the gate may have closed after dispatch; a null view drops
    // the script.
    if (view != nullptr) view->evaluate(script);
  });
}

Reply pageReply(std::shared_ptr<ReplyGate> gate) {
  return [gate = std::move(gate)](const std::string& id, const std::string& answer) {
    gate->evaluate("window.__driveCb(" + jsonStringLiteral(id) + "," + jsonStringLiteral(answer) +
                   ")");
  };
}

std::shared_ptr<ReplyGate> bindBridge(platform::BrowserView& view, const BridgeOptions& options) {
  auto gate = openGate(view);
  platform::FileDialog* dialog = options.dialog;
  const auto text = [](std::string value) -> std::optional<nlohmann::json> {
    return nlohmann::json(std::move(value));
  };

  view.bind("kelvorSave", 1, [dialog, text](const std::vector<std::string>& args) {
    // Without a dialog, each file binding answers the empty string.
    return text(dialog ? kelvorSave(*dialog, args.at(0), std::time(nullptr)) : std::string());
  });
  view.bind("kelvorExport", 2, [dialog, text](const std::vector<std::string>& args) {
    return text(dialog ? kelvorExport(*dialog, args.at(0), args.at(1)) : std::string());
  });
  if (options.drive) view.bind("kelvorDrive", 3, options.drive(pageReply(gate)));
  view.bind("kelvorOpen", 0, [dialog, text](const std::vector<std::string>&) {
    return text(dialog ? kelvorOpen(*dialog) : std::string());
  });
  view.bind("kelvorAuto", 1,
            [text](const std::vector<std::string>& args) { return text(kelvorAuto(args.at(0))); });
  // The same daily backup in pieces: (number, "1" on the last piece, piece).
  view.bind("kelvorAutoPart", 3,
            [text, pieces = std::make_shared<AutoBackupPieces>(kelvorAuto)](
                const std::vector<std::string>& args) {
              return text(pieces->add(args.at(0), args.at(2), args.at(1) == "1"));
            });
  if (!options.updOn || options.tasks == nullptr) return gate;
  view.bind(
      "kelvorUpd", 2,
      [reply = pageReply(gate), tasks = options.tasks, settings = options.updater,
       updateDir = options.updateDir, embeddedCode = options.embeddedCode](
          const std::vector<std::string>& args) -> std::optional<nlohmann::json> {
        // A faulted operation, or one that could not start, sends no answer; the page's own
        // time limit covers it.
        tasks->start([reply, stop = tasks->token(), settings, updateDir, embeddedCode,
                      operation = args.at(0), id = args.at(1)] {
          if (auto answer = upd::updAnswer(operation, settings, updateDir, embeddedCode, stop)) {
            reply(id, std::move(*answer));
          }
        });
        // There is no synchronous value: the page gets its answer only through window.__driveCb
        // with the given id.
        return std::nullopt;
      });
  return gate;
}

}  // namespace kv::bridge
