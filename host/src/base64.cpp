/*
 * Converts between bytes and standard Base64 text using one 64-letter alphabet and a reverse table
 * built at compile time. Decoding first drops CR and LF, then reads four letters at a time into a
 * 24-bit group and emits up to three bytes. Encoding reads three bytes at a time, writes four
 * letters, and pads a short last group with "=".
 */
#include "src/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kv {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, which decodeBase64 treats as invalid.
constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  for (int& value : table) value = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  // Empty text passes this check and decodes to an empty string.
  if (clean.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(clean.size() / 4 * 3);
  for (std::size_t at = 0; at < clean.size(); at += 4) {
    const bool last = at + 4 == clean.size();
    int padding = 0;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = clean[at + i];
      if (c == '=') {
        // Padding only at the end of the last group, and at most two of it.
        if (!last || i < 2) return std::nullopt;
        ++padding;
        // Each padding letter still shifts in six zero bits, so the byte positions read below stay
        // the same: "TQ==" builds group 0x4D0000 and yields the single byte 'M'.
        group <<= 6;
        continue;
      }
      // A letter after padding, as in "TQ=A", is rejected here.
      if (padding > 0) return std::nullopt;
      const int value = kDecode[static_cast<unsigned char>(c)];
      if (value < 0) return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
    // One padding letter drops the third byte and two drop the second as well, so the output holds
    // 3, 2 or 1 bytes per group.
    if (padding < 2) bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(group & 0xFF));
  }
  return bytes;
}

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      // Missing bytes of a short last group count as zero, which keeps the letter positions fixed.
      const auto byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U;
      group = (group << 8) | byte;
    }
    text.push_back(kAlphabet[(group >> 18) & 0x3F]);
    text.push_back(kAlphabet[(group >> 12) & 0x3F]);
    // One leftover byte, 0x4D, gives letters 19 and 16 followed by two pads: "TQ==".
    text.push_back(count > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    text.push_back(count > 2 ? kAlphabet[group & 0x3F] : '=');
  }
  return text;
}

}  // namespace kv
