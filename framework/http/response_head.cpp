/*
 * Builds a response head from the header lines libcurl delivers one by one. Each status line
 * starts the head afresh, discarding the headers of an interim 1xx head before it. The blank line
 * that ends a head marks it complete only for a status of 200 or more. announced_length reads
 * Content-Length, but only when no Transfer-Encoding header is present.
 */
#include "framework/http/response_head.h"

#include <algorithm>
#include <limits>
#include <string>

namespace fw::http {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// ASCII case-insensitive comparison, as header names require.
bool same_name(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  // min() turns a not-found npos into the full size, so an all-blank text becomes empty; for
  // example "  text\t" yields "text".
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  const std::size_t last = text.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The three-digit code after the protocol name of a status line ("HTTP/1.1 200 OK"), 0 when
// there is none.
int status_code(std::string_view line) {
  // Example: "HTTP/1.1 200 OK" has its space at 8; characters 9 to 11 are "200", and character 12
  // is a space, so the result is 200. A four-digit code such as "HTTP/1.1 2000" gives 0.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) {
    return 0;
  }
  const std::string_view code = line.substr(space + 1, 3);
  if (!std::all_of(code.begin(), code.end(), is_digit) ||
      (line.size() > space + 4 && line[space + 4] != ' ')) {
    return 0;
  }
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

}  // namespace

void ResponseHead::add_line(std::string_view line) {
  if (line.ends_with("\r\n")) {
    line.remove_suffix(2);
  } else if (line.ends_with('\n')) {
    line.remove_suffix(1);
  }
  if (line.starts_with("HTTP/")) {
    status_ = status_code(line);
    headers_.clear();
    complete_ = false;
    return;
  }
  if (line.empty()) {
    // A 100 Continue head ends here without completing, as does a status line that did not parse
    // to a code (status 0).
    complete_ = status_ >= 200;
    return;
  }
  // A line without a colon keeps the whole line as the name, with an empty value.
  const std::size_t colon = line.find(':');
  const std::string_view value =
      colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
  headers_.push_back({std::string(line.substr(0, colon)), std::string(value)});
}

std::optional<std::uint64_t> ResponseHead::announced_length() const {
  const auto named = [this](std::string_view name) {
    return std::ranges::find_if(headers_,
                                [name](const Header& h) { return same_name(h.name, name); });
  };
  const auto length = named("Content-Length");
  if (length == headers_.end() || named("Transfer-Encoding") != headers_.end()) {
    return std::nullopt;
  }
  const std::string_view digits = length->value;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) {
    return std::nullopt;
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Guarantees value * 10 + digit stays within uint64_t. A longer number saturates at the
    // maximum, which exceeds any body limit and is therefore refused rather than wrapped.
    if (value > (kMax - digit) / 10) {
      return kMax;
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace fw::http
