/*
 * Translates an ECMAScript regular expression into PCRE2 syntax in one left-to-right pass over its
 * UTF-8 bytes. `run` consumes one term at a time, and each term appends its PCRE2 form to `out_`.
 * `quantifiable_` records whether the last thing emitted may take a quantifier, and `groups_` is a
 * stack of open groups used to match ")" and to refuse quantified lookarounds. Constructs whose
 * meaning differs between the two dialects are rewritten: ".", "\s" and "\S" become explicit
 * classes of ECMAScript's sets, character escapes become "\x{...}", and numbered back references
 * become "\g{n}". Classes follow the stricter Unicode sets rules, while nested classes and set
 * operations are refused with an error.
 */
#include "framework/urlpattern/ecmascript_regexp.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fw::urlpattern {
namespace {

// Matches nothing.
constexpr std::string_view kNothing = "(?!)";
// ECMAScript's "." does not match line terminators; PCRE2's only leaves out "\n".
constexpr std::string_view kDot = "[^\\n\\r\\x{2028}\\x{2029}]";
// ECMAScript's white space and line terminators, the members of "\s", as class content.
constexpr std::string_view kSpaces =
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  // `c | 0x20` lowercases an ASCII letter, so 'F' is compared as 'f'.
  return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
int hex_digit(char c) {
  // Only valid after `is_hex`: 'B' becomes 'b' - 'a' + 10 = 11.
  return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
bool is_ascii_letter(char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool is_syntax_character(char c) {
  return std::string_view("^$\\.*+?()[]{}|/").find(c) != std::string_view::npos;
}
// Punctuators that may be escaped inside a class in Unicode sets mode.
bool is_class_set_reserved_punctuator(char c) {
  return std::string_view("&-!#%,:;<=>@`~").find(c) != std::string_view::npos;
}
// Punctuators that may not appear doubled inside a class in Unicode sets mode.
bool is_class_set_reserved_double_punctuator(char c) {
  return std::string_view("&!#$%*+,.:;<=>?@^`~").find(c) != std::string_view::npos;
}
// Must be escaped inside a class in Unicode sets mode.
bool is_class_set_syntax_character(char c) {
  return std::string_view("()[]{}/-\\|").find(c) != std::string_view::npos;
}

std::size_t utf8_length(char lead) {
  // The count comes from the lead byte: 0xE2 gives 3. A byte below 0xC0, either ASCII or a
  // continuation byte, is taken alone. Copying whole sequences keeps a multi-byte code point one
  // atom, so a quantifier after it repeats all of it.
  const auto byte = static_cast<unsigned char>(lead);
  return byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

std::string code_point_escape(std::uint32_t code_point) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Digits are prepended, most significant first, and the do-while writes at least one: 0x0B gives
  // "\x{B}" and 0 gives "\x{0}".
  std::string digits;
  do {
    digits.insert(digits.begin(), kHex[code_point & 0xF]);
    code_point >>= 4;
  } while (code_point != 0);
  return "\\x{" + digits + "}";
}

class Translator {
 public:
  explicit Translator(std::string_view in) : in_(in) {}

  Result<std::string> run() {
    while (i_ < in_.size()) {
      FW_CHECK(term());
    }
    // Any group left on the stack had no ")".
    if (!groups_.empty()) {
      return invalid("unterminated group");
    }
    return std::move(out_);
  }

 private:
  // What a ")" closes: lookarounds may not be quantified.
  enum class Group { Quantifiable, Lookaround };

  // The message quotes the whole expression, not just the failing part.
  Error invalid(std::string_view why) const {
    return fail("invalid URL pattern: regular expression `" + std::string(in_) +
                "`: " + std::string(why));
  }
  // Gives '\0' past the end, so lookahead needs no bounds checks.
  char at(std::size_t k) const { return k < in_.size() ? in_[k] : '\0'; }

  Result<void> term() {
    const char c = in_[i_];
    switch (c) {
      case '\\':
        return escape();
      case '.':
        out_ += kDot;
        ++i_;
        quantifiable_ = true;
        return success();
      case '[':
        return character_class();
      case '(':
        return open_group();
      case ')': {
        if (groups_.empty()) {
          return invalid("unmatched )");
        }
        // Closing a lookaround leaves nothing quantifiable, so "(?=a)*" fails with "nothing to
        // repeat".
        quantifiable_ = groups_.back() == Group::Quantifiable;
        groups_.pop_back();
        out_ += ')';
        ++i_;
        return success();
      }
      case '*':
      case '+':
      case '?':
      case '{':
        return quantifier();
      case '}':
      case ']':
        return invalid("lone bracket");
      case '^':
      case '$':
      case '|':
        out_ += c;
        ++i_;
        // Anchors and alternation cannot be quantified: "^*" and "|+" fail.
        quantifiable_ = false;
        return success();
      default: {
        const std::size_t n = utf8_length(c);
        out_.append(in_.substr(i_, n));
        i_ += n;
        quantifiable_ = true;
        return success();
      }
    }
  }

  Result<void> quantifier() {
    // This also refuses a second quantifier: "a**" fails because the first "*" cleared the flag.
    if (!quantifiable_) {
      return invalid("nothing to repeat");
    }
    if (in_[i_] == '{') {
      // "{n}", "{n,}" and "{n,m}" are copied as written. A missing minimum, as in "{,5}", or a
      // missing "}" is an error.
      std::size_t k = i_ + 1;
      const std::size_t min_start = k;
      while (is_digit(at(k))) {
        ++k;
      }
      if (k == min_start) {
        return invalid("bad quantifier");
      }
      if (at(k) == ',') {
        ++k;
        while (is_digit(at(k))) {
          ++k;
        }
      }
      if (at(k) != '}') {
        return invalid("bad quantifier");
      }
      out_.append(in_.substr(i_, k + 1 - i_));
      i_ = k + 1;
    } else {
      out_ += in_[i_++];
    }
    // A trailing "?" makes the quantifier lazy and is copied as well.
    if (at(i_) == '?') {
      out_ += '?';
      ++i_;
    }
    quantifiable_ = false;
    return success();
  }

  Result<void> open_group() {
    ++i_;
    Group kind = Group::Quantifiable;
    out_ += '(';
    // "(?:" is a plain group, "(?=" and "(?!" lookaheads, "(?<=" and "(?<!" lookbehinds, and "(?<"
    // before any other character starts a name. Anything else after "(?" must be modifiers. A bare
    // "(" is a capturing group.
    if (at(i_) == '?') {
      const char next = at(i_ + 1);
      if (next == ':' || next == '=' || next == '!') {
        kind = next == ':' ? Group::Quantifiable : Group::Lookaround;
        out_.append(in_.substr(i_, 2));
        i_ += 2;
      } else if (next == '<' && (at(i_ + 2) == '=' || at(i_ + 2) == '!')) {
        kind = Group::Lookaround;
        out_.append(in_.substr(i_, 3));
        i_ += 3;
      } else if (next == '<') {
        FW_CHECK(group_name(i_ + 2));
      } else {
        FW_CHECK(modifiers());
      }
    }
    groups_.push_back(kind);
    // Nothing is quantifiable right after "(", so "(*" fails.
    quantifiable_ = false;
    return success();
  }

  // "<name>" from `start`, the "<" already read; copied with "(?" before it.
  Result<void> group_name(std::size_t start) {
    std::size_t k = start;
    // Names take ASCII letters, "_", "$", digits after the first character, and any non-ASCII
    // byte. An empty name or one with no ">" is an error.
    while (k < in_.size() && in_[k] != '>') {
      const char c = in_[k];
      const bool ok = is_ascii_letter(c) || c == '_' || c == '$' || (is_digit(c) && k > start) ||
                      static_cast<unsigned char>(c) >= 0x80;
      if (!ok) {
        return invalid("bad group name");
      }
      ++k;
    }
    if (k == start || k == in_.size()) {
      return invalid("bad group name");
    }
    // Copies from "?" through ">", so the output gets "(?<name>".
    out_.append(in_.substr(i_, k + 1 - i_));
    i_ = k + 1;
    return success();
  }

  // "(?ims-ims:": flags to add, then flags to remove, each at most once.
  Result<void> modifiers() {
    std::size_t k = i_ + 1;
    std::string seen;
    bool removing = false;
    // Added and removed flags share `seen`, so "(?i-i:" is refused as repeated. A second "-", a
    // missing ":" or no flag at all, as in "(?-:", is "bad group".
    for (;; ++k) {
      const char c = at(k);
      if (c == 'i' || c == 'm' || c == 's') {
        if (seen.find(c) != std::string::npos) {
          return invalid("repeated modifier");
        }
        seen += c;
      } else if (c == '-' && !removing) {
        removing = true;
      } else if (c == ':') {
        break;
      } else {
        return invalid("bad group");
      }
    }
    if (seen.empty()) {
      return invalid("bad group");
    }
    out_.append(in_.substr(i_, k + 1 - i_));
    i_ = k + 1;
    return success();
  }

  // "\u" escapes: "\u{X...}", "\uXXXX", or a surrogate pair of two "\uXXXX". Sets `k` past it.
  Result<std::uint32_t> unicode_escape(std::size_t& k) {
    // The running value is checked after each digit, so a long run of digits fails before it can
    // overflow.
    if (at(k) == '{') {
      std::uint32_t value = 0;
      std::size_t digits = 0;
      for (++k; is_hex(at(k)); ++k, ++digits) {
        value = value * 16 + static_cast<std::uint32_t>(hex_digit(at(k)));
        if (value > 0x10FFFF) {
          return invalid("code point out of range");
        }
      }
      if (digits == 0 || at(k) != '}') {
        return invalid("bad \\u escape");
      }
      ++k;
      return value;
    }
    const auto four = [&](std::size_t from) -> std::optional<std::uint32_t> {
      std::uint32_t value = 0;
      for (std::size_t d = 0; d < 4; ++d) {
        if (!is_hex(at(from + d))) {
          return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(hex_digit(at(from + d)));
      }
      return value;
    };
    const std::optional<std::uint32_t> unit = four(k);
    if (!unit) {
      return invalid("bad \\u escape");
    }
    k += 4;
    if (*unit >= 0xD800 && *unit <= 0xDBFF && at(k) == '\\' && at(k + 1) == 'u') {
      const std::optional<std::uint32_t> low = four(k + 2);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        k += 6;
        return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
      }
    }
    return *unit;
  }

  // The escapes that mean one code point in and out of classes; empty when `c` starts none.
  Result<std::string> character_escape(std::size_t& k) {
    // On success `k` is left past the escape.
    const char c = at(k);
    switch (c) {
      case 'f':
      case 'n':
      case 'r':
      case 't':
        ++k;
        return std::string("\\") + c;
      case 'v':
        ++k;
        // PCRE2 has no "\v" for the single character U+000B, so it is written by code point.
        return code_point_escape(0x0B);
      case '0':
        // "\0" followed by a digit would be an octal escape, which is refused.
        if (is_digit(at(k + 1))) {
          return invalid("octal escape");
        }
        ++k;
        return code_point_escape(0);
      case 'c':
        if (!is_ascii_letter(at(k + 1))) {
          return invalid("bad \\c escape");
        }
        k += 2;
        // The letter's code modulo 32: "\cJ" is 74 % 32 = 10, giving "\x{A}".
        return code_point_escape(at(k - 1) % 32);
      case 'x':
        if (!is_hex(at(k + 1)) || !is_hex(at(k + 2))) {
          return invalid("bad \\x escape");
        }
        k += 3;
        return code_point_escape(
            static_cast<std::uint32_t>(hex_digit(at(k - 2)) * 16 + hex_digit(at(k - 1))));
      case 'u': {
        ++k;
        FW_TRY(const std::uint32_t code_point, unicode_escape(k));
        // A lone surrogate cannot occur in UTF-8 text: it matches nothing.
        if (code_point >= 0xD800 && code_point <= 0xDFFF) {
          return std::string(kNothing);
        }
        return code_point_escape(code_point);
      }
      case 'p':
      case 'P': {
        if (at(k + 1) != '{') {
          return invalid("bad property escape");
        }
        // Copied through the first "}" with the property name unchecked.
        const std::size_t close = in_.find('}', k);
        if (close == std::string_view::npos) {
          return invalid("bad property escape");
        }
        std::string text = "\\" + std::string(in_.substr(k, close + 1 - k));
        k = close + 1;
        return text;
      }
      default:
        return std::string();
    }
  }

  Result<void> escape() {
    std::size_t k = i_ + 1;
    const char c = at(k);
    // `at` has already given '\0' here when `k` is past the end, so the length test decides.
    if (k >= in_.size()) {
      return invalid("\\ at end");
    }
    quantifiable_ = true;
    // "\b" and "\B" are assertions and cannot be quantified.
    if (c == 'b' || c == 'B') {
      out_ += '\\';
      out_ += c;
      i_ = k + 1;
      quantifiable_ = false;
      return success();
    }
    if (c == 'd' || c == 'D' || c == 'w' || c == 'W' || is_syntax_character(c)) {
      out_ += '\\';
      out_ += c;
      i_ = k + 1;
      return success();
    }
    // Expanded because ECMAScript's white space set is given explicitly in `kSpaces`.
    if (c == 's' || c == 'S') {
      out_ += c == 's' ? "[" : "[^";
      out_ += kSpaces;
      out_ += ']';
      i_ = k + 1;
      return success();
    }
    if (c >= '1' && c <= '9') {
      // A back reference; one to a group not yet matched matches the empty string.
      std::string number;
      // Every following digit belongs to the number: "\12" gives "\g{12}".
      while (is_digit(at(k))) {
        number += at(k++);
      }
      out_ += "\\g{" + number + "}";
      i_ = k;
      return success();
    }
    if (c == 'k') {
      if (at(k + 1) != '<') {
        return invalid("bad \\k escape");
      }
      const std::size_t close = in_.find('>', k);
      // "\k<>" and a "\k<" with no ">" are refused; a name is copied as written.
      if (close == std::string_view::npos || close == k + 2) {
        return invalid("bad \\k escape");
      }
      out_ += "\\" + std::string(in_.substr(k, close + 1 - k));
      i_ = close + 1;
      return success();
    }
    FW_TRY(const std::string single, character_escape(k));
    // An escape that is none of the above, such as "\q", is an error.
    if (single.empty()) {
      return invalid("invalid escape");
    }
    out_ += single;
    i_ = k;
    return success();
  }

  // One code point of a class, or a class escape (`single` false) that cannot end a range.
  struct ClassAtom {
    std::string text;
    bool single = true;
  };

  // On success `i_` is left past the atom.
  Result<ClassAtom> class_atom() {
    const char c = in_[i_];
    if (c == '\\') {
      std::size_t k = i_ + 1;
      const char e = at(k);
      if (k >= in_.size()) {
        return invalid("\\ at end");
      }
      if (e == 'd' || e == 'D' || e == 'w' || e == 'W') {
        i_ = k + 1;
        return ClassAtom{std::string("\\") + e, false};
      }
      if (e == 's') {
        i_ = k + 1;
        // A bare set without brackets, since it lands inside the enclosing class.
        return ClassAtom{std::string(kSpaces), false};
      }
      if (e == 'b') {
        i_ = k + 1;
        // Inside a class "\b" is backspace, U+0008.
        return ClassAtom{code_point_escape(0x08), true};
      }
      if (is_syntax_character(e) || is_class_set_reserved_punctuator(e)) {
        i_ = k + 1;
        return ClassAtom{std::string("\\") + e, true};
      }
      FW_TRY(std::string single, character_escape(k));
      // Other escapes must be single character escapes. `kNothing` (from a lone surrogate) is
      // refused because a group cannot sit inside a class.
      if (single.empty() || single == kNothing) {
        return invalid("unsupported escape in a class");
      }
      i_ = k;
      return ClassAtom{std::move(single), e != 'p' && e != 'P'};
    }
    if (c == '[') {
      return invalid("nested classes are not supported");
    }
    // Unicode sets rules: "(", "-", "/", "|" and the like must be escaped, and doubled punctuators
    // such as "&&" are refused.
    if (is_class_set_syntax_character(c)) {
      return invalid("unescaped syntax character in a class");
    }
    if (is_class_set_reserved_double_punctuator(c) && at(i_ + 1) == c) {
      return invalid("class set operations are not supported");
    }
    const std::size_t n = utf8_length(c);
    ClassAtom atom{std::string(in_.substr(i_, n)), true};
    i_ += n;
    return atom;
  }

  Result<void> character_class() {
    ++i_;
    // A "^" right after "[" negates the class.
    const bool negated = at(i_) == '^';
    if (negated) {
      ++i_;
    }
    if (at(i_) == ']') {
      // "[]" matches nothing, "[^]" any code point.
      out_ += negated ? std::string_view("(?s:.)") : kNothing;
      ++i_;
      quantifiable_ = true;
      return success();
    }
    out_ += negated ? "[^" : "[";
    for (;;) {
      if (i_ >= in_.size()) {
        return invalid("unterminated class");
      }
      if (in_[i_] == ']') {
        ++i_;
        break;
      }
      FW_TRY(const ClassAtom first, class_atom());
      out_ += first.text;
      // "-" followed by another atom makes a range. "[a-z]" passes, while "[a-]" and "[\d-z]" are
      // "bad range", and "a--" is refused as a set operation.
      if (at(i_) == '-' && at(i_ + 1) != '-') {
        ++i_;
        if (at(i_) == ']' || !first.single) {
          return invalid("bad range");
        }
        FW_TRY(const ClassAtom last, class_atom());
        if (!last.single) {
          return invalid("bad range");
        }
        out_ += '-';
        out_ += last.text;
      } else if (at(i_) == '-') {
        return invalid("class set operations are not supported");
      }
    }
    out_ += ']';
    quantifiable_ = true;
    return success();
  }

  // Refers to the caller's string, which must outlive the translator.
  std::string_view in_;
  std::size_t i_ = 0;
  std::string out_;
  std::vector<Group> groups_;
  // Starts false, so a leading quantifier such as "*a" is refused.
  bool quantifiable_ = false;
};

}  // namespace

Result<std::string> ecmascript_to_pcre2(std::string_view regexp) {
  // A fresh translator per call; it holds no state beyond one expression.
  return Translator(regexp).run();
}

}  // namespace fw::urlpattern
