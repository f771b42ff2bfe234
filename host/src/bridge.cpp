#include "src/bridge.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "src/file_bridge.h"

namespace kv::bridge {

std::string jsonStringLiteral(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply pageReply(platform::BrowserView& view) {
  return [&view](std::string id, std::string answer) {
    view.dispatch([&view, id = std::move(id), answer = std::move(answer)] {
      view.evaluate("window.__driveCb(" + jsonStringLiteral(id) + "," + jsonStringLiteral(answer) +
                    ")");
    });
  };
}

void bindBridge(platform::BrowserView& view, const BridgeOptions& options) {
  platform::FileDialog* dialog = options.dialog;
  const auto text = [](std::string value) -> std::optional<nlohmann::json> {
    return nlohmann::json(std::move(value));
  };

  view.bind("kelvorSave", 1, [dialog, text](const std::vector<std::string>& args) {
    return text(dialog ? kelvorSave(*dialog, args.at(0), std::time(nullptr)) : std::string());
  });
  view.bind("kelvorExport", 2, [dialog, text](const std::vector<std::string>& args) {
    return text(dialog ? kelvorExport(*dialog, args.at(0), args.at(1)) : std::string());
  });
  if (options.drive) view.bind("kelvorDrive", 3, options.drive(pageReply(view)));
  view.bind("kelvorOpen", 0, [dialog, text](const std::vector<std::string>&) {
    return text(dialog ? kelvorOpen(*dialog) : std::string());
  });
  view.bind("kelvorAuto", 1,
            [text](const std::vector<std::string>& args) { return text(kelvorAuto(args.at(0))); });
  if (!options.updOn) return;
  view.bind(
      "kelvorUpd", 2,
      [reply = pageReply(view), settings = options.updater, updateDir = options.updateDir,
       embeddedCode = options.embeddedCode](
          const std::vector<std::string>& args) -> std::optional<nlohmann::json> {
        try {
          std::thread([reply, settings, updateDir, embeddedCode, operation = args.at(0),
                       id = args.at(1)] {
            // A faulted operation sends no answer; the page's own time limit covers it.
            try {
              if (auto answer = upd::updAnswer(operation, settings, updateDir, embeddedCode)) {
                reply(id, std::move(*answer));
              }
            } catch (...) {
            }
          }).detach();
        } catch (...) {
          // No task could be started: likewise no answer.
        }
        return std::nullopt;
      });
}

}  // namespace kv::bridge
