#pragma once

// How a page's call of a bound function travels to native code and back. Kept free of any
// browser engine so every backend answers calls the same way.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browser_view.h"

namespace kv::platform::bridge {

inline constexpr std::string_view kArityMismatch = "function arguments mismatch";

struct Binding {
  std::size_t arity = 0;
  BoundFunction function;
};
using Bindings = std::map<std::string, Binding, std::less<>>;

struct Call {
  std::string name;
  std::vector<std::string> args;
};

// The JSON text with every "\\uXXXX" escape of a lone UTF-16 surrogate replaced by "\\ufffd";
// escapes of surrogate pairs and everything else stay as they are.
std::string replaceLoneSurrogates(std::string_view message);

// Reads the page's message {"token", "name", "args": [...]}. Each argument becomes text: a
// JSON string its own text, any other value its JSON text; a lone surrogate in a string reads
// as U+FFFD. Returns nullopt for a malformed
// message or one without the expected token, which the caller drops unanswered.
std::optional<Call> parseCall(std::string_view message, std::string_view token);

// Runs the call and returns the reply text for the page script: {"result": value} or
// {"error": text}. An unknown name or a failing function resolves with null, so a native
// exception never reaches the page.
std::string answer(const Bindings& bindings, const Call& call);

// Page script that defines window[name] as a promise-returning function posting calls to
// the message handler `handler` with `token`.
std::string bindingScript(std::string_view handler, std::string_view token, std::string_view name);

// A fresh random token, 32 hexadecimal digits.
std::string newToken();

}  // namespace kv::platform::bridge
