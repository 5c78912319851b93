#include "framework/url/idna.h"

#include <idn2.h>

#include <memory>

#include "framework/url/ascii.h"
#include "framework/url/host.h"

namespace fw::url {
namespace {

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

bool is_punycode_label(std::string_view label) {
  return label.size() >= 4 && ascii_iequals(label.substr(0, 4), "xn--");
}

// Length of the label separator at `at`: "." or one of the three full stops UTS #46 maps to it
// (U+3002, U+FF0E, U+FF61), else 0.
std::size_t separator_length(std::string_view s, std::size_t at) {
  if (s[at] == '.') {
    return 1;
  }
  const std::string_view rest = s.substr(at);
  if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") ||
      rest.starts_with("\xEF\xBD\xA1")) {
    return 3;
  }
  return 0;
}

struct Idn2Free {
  void operator()(char* p) const { idn2_free(p); }
};

// One label that is not plain ASCII, or an "xn--" label to be checked. libidn2 sees the labels
// one by one: its whole-name checks (total length) are not the URL Standard's.
Result<std::string> label_to_ascii(const std::string& label) {
  char* raw = nullptr;
  const int rc = idn2_to_ascii_8z(label.c_str(), &raw, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  const std::unique_ptr<char, Idn2Free> output(raw);
  if (rc != IDN2_OK) {
    return fail(std::string("invalid domain: ") + idn2_strerror(rc));
  }
  return std::string(output.get());
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
  // ASCII passes the mapping unchanged apart from case, so a forbidden ASCII code point fails
  // either way; refusing it first also keeps NUL away from libidn2's C strings.
  for (char c : domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return fail("invalid domain: forbidden code point");
    }
  }
  std::string result;
  result.reserve(domain.size());
  std::string label;
  for (std::size_t start = 0;;) {
    std::size_t end = start;
    while (end < domain.size() && separator_length(domain, end) == 0) {
      ++end;
    }
    label.clear();
    for (char c : domain.substr(start, end - start)) {
      label += ascii_lower(c);
    }
    // ASCII labels map to themselves in lower case; only the others (and "xn--" labels, which
    // must decode to valid ones) need the IDNA tables.
    if (is_ascii(label) && !is_punycode_label(label)) {
      result += label;
    } else {
      FW_TRY(const std::string ascii, label_to_ascii(label));
      result += ascii;
    }
    if (end == domain.size()) {
      break;
    }
    result += '.';
    start = end + separator_length(domain, end);
  }
  if (result.empty()) {
    return fail("invalid domain: empty");
  }
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return fail("invalid domain: forbidden code point");
    }
  }
  return result;
}

}  // namespace fw::url
