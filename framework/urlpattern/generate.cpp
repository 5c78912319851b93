/*
 * Turns a parsed part list back into text in two forms: an anchored regular expression with its
 * group names in capture order, and a normalised pattern string. Both walk the parts in order,
 * escape fixed text for their own syntax, and wrap each group according to its modifier, prefix
 * and suffix. The pattern string also looks at the neighbouring parts, adding braces or a
 * backslash wherever reading the output again would join a group to the text beside it.
 */
#include "framework/urlpattern/generate.h"

#include "framework/urlpattern/unicode.h"

namespace fw::urlpattern {
namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// Works per code unit, so UTF-8 bytes of non-ASCII code points pass through unchanged, since both
// callers pass only ASCII specials.
std::string escape(std::string_view input, std::string_view specials) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (specials.find(c) != std::string_view::npos)
      out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Decodes at most four code units, the longest one UTF-8 code point takes, and yields 0 when
// nothing decodes, for example on empty text.
char32_t first_code_point(std::string_view text) {
  const std::u32string cps = to_code_points(text.substr(0, 4));
  return cps.empty() ? 0 : cps.front();
}

}  // namespace

// URL Pattern Standard #generate-a-segment-wildcard-regexp
std::string segment_wildcard_regexp(const Options& options) {
  // With pathname options the delimiter "/" is itself escaped, giving "[^\/]+?".
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

// URL Pattern Standard #escape-a-regexp-string
std::string escape_regexp_string(std::string_view input) {
  return escape(input, ".+*?^${}()[]|/\\");
}

// URL Pattern Standard #escape-a-pattern-string
std::string escape_pattern_string(std::string_view input) {
  return escape(input, "+*?:{}()\\");
}

// URL Pattern Standard #convert-a-modifier-to-a-string
std::string_view modifier_text(Modifier modifier) {
  switch (modifier) {
    case Modifier::ZeroOrMore:
      return "*";
    case Modifier::Optional:
      return "?";
    case Modifier::OneOrMore:
      return "+";
    case Modifier::None:
      break;
  }
  // Modifier::None gives empty text, so callers can append the result unconditionally.
  return "";
}

// URL Pattern Standard #generate-a-regular-expression-and-name-list
RegexpAndNames generate_regexp(const PartList& parts, const Options& options) {
  RegexpAndNames out;
  std::string& re = out.regexp;
  re = "^";
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        re += escape_regexp_string(part.value);
      } else {
        // The modifier must cover the whole text, not only its last character: "ab" with Optional
        // becomes "(?:ab)?".
        re += "(?:" + escape_regexp_string(part.value) + ")";
        re += modifier;
      }
      continue;
    }
    // Each branch below opens exactly one capturing group per non-fixed part, so names line up
    // with capture numbers.
    out.names.push_back(part.name);
    std::string value = part.value;
    if (part.type == PartType::SegmentWildcard)
      value = segment_wildcard_regexp(options);
    if (part.type == PartType::FullWildcard)
      value = full_wildcard_regexp;
    // A single occurrence lets the modifier follow the capture directly; "*" and "+" go inside it
    // so the capture spans every repetition.
    const bool single = part.modifier == Modifier::None || part.modifier == Modifier::Optional;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (single) {
        re += "(" + value + ")";
        re += modifier;
      } else {
        // Example: an unnamed segment wildcard with "+" under pathname options gives
        // "((?:[^\/]+?)+)".
        re += "((?:" + value + ")";
        re += modifier;
        re += ")";
      }
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (single) {
      // The prefix stays outside the capture but inside the optional group: "/:id?" gives
      // "(?:\/([^\/]+?))?".
      re += "(?:" + prefix + "(" + value + ")" + suffix + ")";
      re += modifier;
      continue;
    }
    // A repeated group with a prefix or suffix: the repetitions are joined by suffix + prefix
    // and captured together.
    re += "(?:" + prefix + "((?:" + value + ")(?:" + suffix + prefix + "(?:" + value + "))*)" +
          suffix + ")";
    // The inner "*" already allows more repetitions, so only zero-or-more needs the outer "?";
    // one-or-more requires the first occurrence.
    if (part.modifier == Modifier::ZeroOrMore)
      re += "?";
  }
  re += "$";
  return out;
}

// URL Pattern Standard #generate-a-pattern-string
std::string generate_pattern_string(const PartList& parts, const Options& options) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        out += escape_pattern_string(part.value);
      } else {
        out += '{';
        out += escape_pattern_string(part.value);
        out += '}';
        out += modifier_text(part.modifier);
      }
      continue;
    }
    // Groups written without ":name" get numeric names from the parser, so a leading digit marks
    // an unnamed group.
    const bool custom_name = !is_ascii_digit(part.name.front());
    // Only the implicit prefix from the options can stand before a group without braces; any other
    // prefix, or any suffix, needs "{ }".
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // ":a" directly followed by text that could continue the name, or by an unnamed group
    // that would otherwise read as part of it, needs braces to stay apart.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == Modifier::None && next && next->prefix.empty() && next->suffix.empty()) {
      // Example: ":a" before fixed text "b" would read back as ":ab", and before an unnamed "(x)"
      // would take it as its own regexp; both get braces.
      if (next->type == PartType::FixedText) {
        needs_grouping =
            !next->value.empty() && is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        needs_grouping = is_ascii_digit(next->name.front());
      }
    }
    // A group without prefix after fixed text ending in the prefix code point would take that
    // code point as its prefix when parsed again.
    if (!needs_grouping && part.prefix.empty() && previous &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix.front()) {
      // Example with pathname options: fixed text "a/" followed by ":b" without prefix is written
      // "a/{:b}".
      needs_grouping = true;
    }
    if (needs_grouping)
      out += "{";
    out += escape_pattern_string(part.prefix);
    if (custom_name)
      out += ":" + part.name;
    if (part.type == PartType::Regexp) {
      out += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      // The parser turns this parenthesised text back into a segment wildcard because it equals
      // the generated value exactly.
      out += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // "*" right after an unbraced, unmodified group would be read as that group's modifier, so
      // that case falls back to "(.*)".
      if (!custom_name &&
          (!previous || previous->type == PartType::FixedText ||
           previous->modifier != Modifier::None || needs_grouping || !part.prefix.empty())) {
        out += "*";
      } else {
        out += "(" + std::string(full_wildcard_regexp) + ")";
      }
    }
    // A suffix that could continue the name gets a backslash.
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      // Example: ":a" with suffix "b" becomes "{:a\b}", so "b" reads as an escaped character
      // instead of part of the name.
      out += "\\";
    }
    out += escape_pattern_string(part.suffix);
    if (needs_grouping)
      out += "}";
    out += modifier_text(part.modifier);
  }
  return out;
}

}  // namespace fw::urlpattern
