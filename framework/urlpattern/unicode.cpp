/*
 * Converts between UTF-8 bytes and code points, and decides which code points may appear in a
 * group name. Decoding reads a lead byte through read_lead and gathers its continuation bytes. Any
 * malformed, overlong, surrogate or out-of-range sequence is replaced with U+FFFD, so
 * to_code_points never fails. Encoding writes one to four bytes per code point, chosen by range.
 * Name checks settle ASCII directly and ask ICU identifier properties for everything else.
 */
#include "framework/urlpattern/unicode.h"

#include <unicode/uchar.h>

namespace fw::urlpattern {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts, with the smallest code point it may encode.
struct Lead {
  int length;
  // Payload bits of the lead byte itself, e.g. 0x02 from 0xC2.
  char32_t bits;
  // Smallest value this length may encode. 0xC0 0x80 decodes to 0, which is below 0x80, so it is
  // rejected as overlong.
  char32_t minimum;
};

// Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up start no sequence and give length 0.
Lead read_lead(unsigned char byte) {
  if (byte < 0x80)
    return {1, byte, 0};
  if ((byte & 0xE0) == 0xC0)
    return {2, char32_t(byte & 0x1F), 0x80};
  if ((byte & 0xF0) == 0xE0)
    return {3, char32_t(byte & 0x0F), 0x800};
  if ((byte & 0xF8) == 0xF0)
    return {4, char32_t(byte & 0x07), 0x10000};
  return {0, 0, 0};
}

}  // namespace

char32_t next_code_point(std::string_view utf8, std::size_t& i) {
  const Lead lead = read_lead(static_cast<unsigned char>(utf8[i]));
  // A bad lead byte, or a sequence cut off by the end of the text, costs one byte, and decoding
  // resumes at the next byte.
  if (lead.length == 0 || i + lead.length > utf8.size()) {
    ++i;
    return kReplacement;
  }
  char32_t cp = lead.bits;
  int taken = 1;
  for (; taken < lead.length; ++taken) {
    const auto byte = static_cast<unsigned char>(utf8[i + taken]);
    if ((byte & 0xC0) != 0x80)
      break;
    cp = (cp << 6) | (byte & 0x3F);
  }
  const bool valid = taken == lead.length && cp >= lead.minimum && cp <= 0x10FFFF &&
                     !(cp >= 0xD800 && cp <= 0xDFFF);
  // On failure only the bytes read so far are skipped. For E2 41 42, taken stops at 1 on the 41,
  // so i moves one byte and "A" is decoded next.
  i += valid ? lead.length : taken;
  return valid ? cp : kReplacement;
}

std::u32string to_code_points(std::string_view utf8) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count bounds the result size.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();)
    out.push_back(next_code_point(utf8, i));
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  // Ranges follow the UTF-8 lengths; e.g. U+00E9 gives 0xC3 0xA9.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t cp : code_points)
    append_utf8(out, cp);
  return out;
}

// URL Pattern Standard #is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t cp, bool first) {
  // $ and _ are accepted at any position, ahead of the ASCII rule that would refuse them.
  if (cp == U'$' || cp == U'_')
    return true;
  if (cp < 0x80) {
    const bool letter = (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z');
    // Digits are allowed only after the first code point, so ":1" has no name.
    return letter || (!first && cp >= U'0' && cp <= U'9');
  }
  // Outside ASCII, ICU's ID_Start and ID_Continue decide. ZWNJ and ZWJ are added for later
  // positions only.
  const auto c = static_cast<UChar32>(cp);
  if (first)
    return u_hasBinaryProperty(c, UCHAR_ID_START);
  return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

}  // namespace fw::urlpattern
