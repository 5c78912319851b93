/*
 * Glob matching over code points for window and web-view labels. "*" matches any run, "?" matches
 * one code point, "\" escapes the next code point, and "[...]" is a class with ranges and "!" or
 * "^" negation. read_element parses one element at a time. check_glob uses it to validate a whole
 * pattern, and glob_matches walks the pattern and the label together, backtracking to the latest
 * star. Invalid UTF-8 fails the check and never matches.
 */
#include "framework/acl/glob.h"

#include <string>

#include "framework/url/utf8.h"
#include "framework/urlpattern/unicode.h"

namespace fw::acl {
namespace {

using urlpattern::next_code_point;

struct Element {
  enum class Kind { Literal, AnyOne, Star, Class };
  Kind kind = Kind::Literal;
  char32_t literal = 0;
  std::string_view class_body;  // between "[" (and its negation mark) and "]"
  bool negated = false;
  // A byte offset into the pattern, past the element's last code point.
  std::size_t next = 0;  // where the following element starts
};

// Reads the pattern element starting at `i`.
Result<Element> read_element(std::string_view pattern, std::size_t i) {
  Element e;
  std::size_t at = i;
  const char32_t c = next_code_point(pattern, at);
  e.next = at;
  switch (c) {
    case U'*':
      e.kind = Element::Kind::Star;
      return e;
    case U'?':
      e.kind = Element::Kind::AnyOne;
      return e;
    case U'\\':
      // A backslash at the end of the pattern has nothing to escape.
      if (at >= pattern.size())
        return fail("glob `" + std::string(pattern) + "` ends with `\\`");
      e.literal = next_code_point(pattern, at);
      e.next = at;
      return e;
    case U'[': {
      e.kind = Element::Kind::Class;
      if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
        e.negated = true;
        ++at;
      }
      const std::size_t body = at;
      // A "]" right at the start belongs to the class.
      if (at < pattern.size() && pattern[at] == ']')
        ++at;
      // A backslash skips the next byte, so "\]" does not close the class.
      while (at < pattern.size() && pattern[at] != ']') {
        if (pattern[at] == '\\')
          ++at;
        if (at < pattern.size())
          next_code_point(pattern, at);
      }
      if (at >= pattern.size()) {
        return fail("glob `" + std::string(pattern) + "` has an unclosed `[`");
      }
      e.class_body = pattern.substr(body, at - body);
      // The body excludes the closing ']', and parsing resumes just after it.
      e.next = at + 1;
      return e;
    }
    default:
      e.literal = c;
      return e;
  }
}

// A '-' forms a range only when at least one byte follows it, so "a-" holds 'a' and '-'. "[a-c]"
// holds 'b', and a range whose low end is above its high end holds nothing.
bool class_contains(std::string_view body, char32_t c) {
  std::size_t i = 0;
  while (i < body.size()) {
    if (body[i] == '\\' && i + 1 < body.size())
      ++i;
    const char32_t low = next_code_point(body, i);
    char32_t high = low;
    if (i + 1 < body.size() && body[i] == '-') {
      ++i;
      if (body[i] == '\\' && i + 1 < body.size())
        ++i;
      high = next_code_point(body, i);
    }
    if (c >= low && c <= high)
      return true;
  }
  return false;
}

bool matches_one(const Element& e, char32_t c) {
  switch (e.kind) {
    case Element::Kind::AnyOne:
      return true;
    case Element::Kind::Class:
      // Comparing with negated inverts the result for "[!...]" and "[^...]".
      return class_contains(e.class_body, c) != e.negated;
    case Element::Kind::Literal:
      return c == e.literal;
    case Element::Kind::Star:
      break;
  }
  return false;
}

}  // namespace

Result<void> check_glob(std::string_view pattern) {
  if (!url::is_valid_utf8(pattern))
    return fail("glob `" + url::replace_invalid_utf8(pattern) + "` is not UTF-8");
  for (std::size_t i = 0; i < pattern.size();) {
    FW_TRY(const Element e, read_element(pattern, i));
    i = e.next;
  }
  return success();
}

bool glob_matches(std::string_view pattern, std::string_view label) {
  // Broken UTF-8 would read as U+FFFD, so that different texts looked alike.
  if (!url::is_valid_utf8(pattern) || !url::is_valid_utf8(label))
    return false;
  // Left to right; on a mismatch, let the latest "*" take one more code point and go on from
  // there. Earlier stars never need to take more.
  std::size_t p = 0, t = 0;
  // npos means no star has been seen yet, so a mismatch fails at once.
  std::size_t star_p = std::string_view::npos, star_t = 0;
  while (t < label.size()) {
    if (p < pattern.size()) {
      auto e = read_element(pattern, p);
      if (!e)
        return false;
      if (e->kind == Element::Kind::Star) {
        // The star first takes no code points. star_t records where it began in the label.
        p = star_p = e->next;
        star_t = t;
        continue;
      }
      std::size_t after = t;
      if (matches_one(*e, next_code_point(label, after))) {
        p = e->next;
        t = after;
        continue;
      }
    }
    if (star_p == std::string_view::npos)
      return false;
    // The star takes one more code point. For "m*-2" against "main-2", the star grows until "-2"
    // lines up.
    next_code_point(label, star_t);
    t = star_t;
    p = star_p;
  }
  // Only stars may remain once the label is used up, so "main*" matches "main".
  while (p < pattern.size()) {
    auto e = read_element(pattern, p);
    if (!e || e->kind != Element::Kind::Star)
      return false;
    p = e->next;
  }
  return true;
}

}  // namespace fw::acl
