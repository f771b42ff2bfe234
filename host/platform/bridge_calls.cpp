/*
 * Turns a page's bridge message into a Call, and a Call into reply text. It also builds the page
 * script that posts those messages and makes the token that ties the two together. The script from
 * bindingScript posts {token, name, args} as JSON text. parseCall reads that text after
 * replaceLoneSurrogates, and answer looks the name up in the bindings and wraps the outcome. The
 * same newToken value must go to both bindingScript and parseCall, or every call is refused.
 */
#include "platform/bridge_calls.h"

#include <array>
#include <cstdint>
#include <exception>
#include <iostream>
#include <random>

namespace kv::platform::bridge {

using nlohmann::json;

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of a "\uXXXX" escape at `at` (which points at the backslash), or -1.
int escapedUnit(std::string_view text, std::size_t at) {
  // A full escape takes six characters (backslash, 'u', four hex digits), so a truncated escape at
  // the end of the text gives -1.
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string replaceLoneSurrogates(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  std::size_t i = 0;
  while (i < message.size()) {
    if (message[i] != '\\') {
      out.push_back(message[i++]);
      continue;
    }
    const int unit = escapedUnit(message, i);
    if (unit < 0) {
      // Another escape ("\\", "\"" ...): copy it whole, so its second character is never
      // read as the start of an escape.
      out.append(message.substr(i, 2));
      // A backslash that is the final character appends just itself and moves i past the end,
      // which ends the loop.
      i += 2;
      continue;
    }
    // The following escape must start right at i + 6; if there is none, escapedUnit gives -1,
    // which is not a low surrogate.
    if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(message, i + 6))) {
      out.append(message.substr(i, 12));
      i += 12;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      out.append("\\ufffd");
      i += 6;
    } else {
      out.append(message.substr(i, 6));
      i += 6;
    }
  }
  return out;
}

std::optional<Call> parseCall(std::string_view message, std::string_view token) {
  // The page's JSON.stringify writes a lone surrogate (half an emoji cut by slice()) as an
  // escape that no UTF-8 text can hold; it becomes U+FFFD instead of failing the whole call.
  const json parsed =
      json::parse(replaceLoneSurrogates(message), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, text that fails to parse yields a discarded value, which is not an
  // object.
  if (!parsed.is_object()) return std::nullopt;
  const auto tokenIt = parsed.find("token");
  const auto nameIt = parsed.find("name");
  const auto argsIt = parsed.find("args");
  if (tokenIt == parsed.end() || nameIt == parsed.end() || argsIt == parsed.end()) {
    return std::nullopt;
  }
  // An empty expected token refuses every message, so a caller holding no token answers nothing.
  if (!tokenIt->is_string() || token.empty() || tokenIt->get_ref<const std::string&>() != token) {
    return std::nullopt;
  }
  if (!nameIt->is_string() || !argsIt->is_array()) return std::nullopt;
  Call call{.name = nameIt->get<std::string>(), .args = {}};
  call.args.reserve(argsIt->size());
  for (const json& arg : *argsIt) {
    // For example, args ["a", 2, {"k":1}] become "a", "2" and "{\"k\":1}"; the replace handler
    // keeps invalid UTF-8 from throwing.
    call.args.push_back(arg.is_string() ? arg.get<std::string>()
                                        : arg.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  return call;
}

std::string answer(const Bindings& bindings, const Call& call) {
  const auto found = bindings.find(call.name);
  if (found == bindings.end()) return json{{"result", nullptr}}.dump();
  const Binding& binding = found->second;
  // The arity check comes before the function runs, and its error reply makes the page script
  // throw.
  if (call.args.size() != binding.arity) {
    return json{{"error", std::string(kArityMismatch)}}.dump();
  }
  std::optional<json> result;
  try {
    // If the function throws, result stays empty and the page receives null.
    result = binding.function(call.args);
  } catch (const std::exception& error) {
    std::cerr << "kelvora: bound function " << call.name << " failed: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "kelvora: bound function " << call.name << " failed\n";
  }
  // Replace invalid UTF-8 rather than throwing: the page must always get its answer.
  return json{{"result", result.value_or(nullptr)}}.dump(-1, ' ', false,
                                                         json::error_handler_t::replace);
}

std::string bindingScript(std::string_view handler, std::string_view token, std::string_view name) {
  // Dumping each value as a JSON string gives a quoted, escaped literal, so none of them can end
  // the script's string early.
  const std::string handlerLiteral = json(std::string(handler)).dump();
  const std::string tokenLiteral = json(std::string(token)).dump();
  const std::string nameLiteral = json(std::string(name)).dump();
  // Returns without defining anything when the handler is missing; each call resolves with
  // reply.result or rejects with reply.error.
  return "(() => {\n"
         "  const handlers = window.webkit && window.webkit.messageHandlers;\n"
         "  const handler = handlers && handlers[" +
         handlerLiteral +
         "];\n"
         "  if (!handler) return;\n"
         "  const post = handler.postMessage.bind(handler);\n"
         "  const token = " +
         tokenLiteral +
         ";\n"
         "  const name = " +
         nameLiteral +
         ";\n"
         "  window[name] = (...args) =>\n"
         "    post(JSON.stringify({ token, name, args })).then((text) => {\n"
         "      const reply = JSON.parse(text);\n"
         "      if (\"error\" in reply) throw reply.error;\n"
         "      return reply.result;\n"
         "    });\n"
         "})();\n";
}

std::string newToken() {
  std::random_device source;  // the system's entropy source on Linux
  std::string token;
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  // Four 32-bit words of eight 4-bit digits each give 32 digits, each word written low nibble
  // first.
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    for (int digit = 0; digit < 8; ++digit) {
      // Masking with 0xF keeps the index in 0..15, inside kHex.
      token.push_back(kHex.at(bits & 0xFU));
      bits >>= 4U;
    }
  }
  return token;
}

}  // namespace kv::platform::bridge
