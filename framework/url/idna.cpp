#include "framework/url/idna.h"

#include <unicode/uidna.h>

#include <limits>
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

struct UidnaClose {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// One UTS #46 converter for the process; ICU's converters are safe to share between threads.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, UidnaClose> idna([] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(
        UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }());
  return idna.get();
}

// ICU always runs the hyphen and length checks; CheckHyphens and VerifyDnsLength are off here, so
// what they find does not count.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// True when `label`, an ASCII label of ICU's output, is Punycode whose decoded form is itself an
// "xn--" label. Punycode keeps the label's basic code points first, so only labels that start with
// "xn--xn--" can decode to one; ICU reports those only as a hyphen error, which is ignored here.
bool decodes_to_punycode_label(const UIDNA* idna, std::string_view label) {
  if (label.size() < 8 || !ascii_iequals(label.substr(0, 8), "xn--xn--")) {
    return false;
  }
  std::string decoded(label.size() * 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const std::int32_t written = uidna_labelToUnicodeUTF8(
      idna, label.data(), static_cast<std::int32_t>(label.size()), decoded.data(),
      static_cast<std::int32_t>(decoded.size()), &info, &status);
  if (U_FAILURE(status)) {
    return true;
  }
  decoded.resize(static_cast<std::size_t>(written));
  return decoded.size() >= 4 && ascii_iequals(decoded.substr(0, 4), "xn--");
}

// A label that decodes to another "xn--" label is refused even with CheckHyphens off.
bool has_label_decoding_to_punycode(const UIDNA* idna, std::string_view domain) {
  while (!domain.empty()) {
    const std::size_t dot = domain.find('.');
    if (decodes_to_punycode_label(idna, domain.substr(0, dot))) {
      return true;
    }
    domain = dot == std::string_view::npos ? std::string_view() : domain.substr(dot + 1);
  }
  return false;
}

Result<std::string> uts46_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr) {
    return fail("invalid domain: IDNA tables unavailable");
  }
  if (domain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return fail("invalid domain: too long");
  }
  const auto length = static_cast<std::int32_t>(domain.size());
  // Mapping can grow a domain; one retry with the size ICU asks for covers every case.
  std::string out(domain.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t written =
        uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data(),
                               static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) {
      return fail("invalid domain: " + std::string(u_errorName(status)));
    }
    if ((info.errors & ~kIgnoredErrors) != 0) {
      return fail("invalid domain: not valid under UTS #46");
    }
    out.resize(static_cast<std::size_t>(written));
    if ((info.errors & UIDNA_ERROR_HYPHEN_3_4) != 0 && has_label_decoding_to_punycode(idna, out)) {
      return fail("invalid domain: a Punycode label decodes to another");
    }
    return out;
  }
  return fail("invalid domain: too long");
}

}  // namespace

// URL Standard #concept-domain-to-ascii
Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    result.reserve(domain.size());
    for (char c : domain) {
      result += ascii_lower(c);
    }
  } else {
    FW_TRY(result, uts46_to_ascii(domain));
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
