#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 of RFC 4648 with the standard alphabet and padding, no line breaks.
namespace fw::encoding::base64 {

// Length of the padded encoding of `byte_count` bytes.
constexpr std::size_t encoded_length(std::size_t byte_count) {
  return (byte_count + 2) / 3 * 4;
}

std::string encode(std::span<const std::uint8_t> bytes);

// Strict decoding: only the standard alphabet, no whitespace or other characters, a length that is
// a multiple of 4, at most two '=' and only at the end, and zero bits in the unused low bits of the
// last character. Anything else is refused. The empty text decodes to no bytes.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

// The same two conversions into buffers the caller owns, for reuse of large buffers.
// `out` must hold encoded_length(bytes.size()) characters.
void encode_into(std::span<const std::uint8_t> bytes, char* out);
// `out` must hold text.size() / 4 * 3 bytes; returns the number of bytes written, or nothing when
// the text is refused (then `out` holds garbage).
std::optional<std::size_t> decode_into(std::string_view text, std::uint8_t* out);

}  // namespace fw::encoding::base64
