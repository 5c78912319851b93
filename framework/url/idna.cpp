#include "framework/url/idna.h"

#include <idn2.h>

#include <cstdlib>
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

bool has_punycode_label(std::string_view domain) {
  std::size_t start = 0;
  while (start <= domain.size()) {
    const std::size_t dot = domain.find('.', start);
    const std::string_view label =
        domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.size() >= 4 && ascii_iequals(label.substr(0, 4), "xn--")) {
      return true;
    }
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  return false;
}

struct Idn2Free {
  void operator()(char* p) const { idn2_free(p); }
};

Result<std::string> unicode_to_ascii(std::string_view domain) {
  const std::string input(domain);
  char* raw = nullptr;
  const int rc = idn2_to_ascii_8z(input.c_str(), &raw, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  std::unique_ptr<char, Idn2Free> output(raw);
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
  if (is_ascii(domain) && !has_punycode_label(domain)) {
    result.reserve(domain.size());
    for (char c : domain) {
      result += ascii_lower(c);
    }
  } else {
    FW_TRY(result, unicode_to_ascii(domain));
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
