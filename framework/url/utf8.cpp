#include "framework/url/utf8.h"

#include <cstddef>

namespace fw::url {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when the bytes there do not start
// one. `*consumed` is how many bytes belong to the ill-formed part otherwise (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t at, std::size_t* consumed) {
  const auto lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    lower = lead == 0xE0 ? 0xA0 : 0x80;
    upper = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    lower = lead == 0xF0 ? 0x90 : 0x80;
    upper = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    *consumed = 1;
    return 0;
  }
  std::size_t next = at + 1;
  for (std::size_t seen = 0; seen < needed; ++seen, ++next) {
    if (next >= s.size()) {
      *consumed = next - at;
      return 0;
    }
    const auto byte = static_cast<unsigned char>(s[next]);
    if (byte < lower || byte > upper) {
      // The offending byte is not part of the bad sequence: it is read again on its own.
      *consumed = next - at;
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t consumed = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = sequence_length(bytes, i, &consumed);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t consumed = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequence_length(bytes, i, &consumed);
    if (length == 0) {
      out += kReplacement;
      i += consumed;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace fw::url
