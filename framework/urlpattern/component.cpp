#include "framework/urlpattern/component.h"

#include <algorithm>
#include <cstring>

#include "framework/url/scheme.h"
#include "framework/urlpattern/generate.h"
#include "framework/urlpattern/pattern_parser.h"

namespace fw::urlpattern {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool has_line_end(std::string_view s) {
  return !s.empty() &&
         (std::memchr(s.data(), '\n', s.size()) || std::memchr(s.data(), '\r', s.size()));
}

bool starts_with(std::string_view input, std::string_view prefix, bool ignore_case) {
  if (input.size() < prefix.size())
    return false;
  input = input.substr(0, prefix.size());
  return ignore_case ? equals_ignoring_ascii_case(input, prefix) : input == prefix;
}

bool is_lone_wildcard(const PartList& parts) {
  return parts.size() == 1 && parts[0].type == PartType::FullWildcard &&
         parts[0].modifier == Modifier::None && parts[0].prefix.empty() && parts[0].suffix.empty();
}

bool is_plain_text(const Part& part) {
  return part.type == PartType::FixedText && part.modifier == Modifier::None;
}

bool is_fixed_text(const PartList& parts) {
  return std::all_of(parts.begin(), parts.end(), is_plain_text);
}

// Fixed text, then a wildcard with nothing after it: "/session/*".
bool is_fixed_prefix(const PartList& parts) {
  if (parts.empty() || parts.size() > 2 || (parts.size() == 2 && !is_plain_text(parts[0]))) {
    return false;
  }
  const Part& last = parts.back();
  return last.type == PartType::FullWildcard && last.modifier == Modifier::None &&
         last.suffix.empty();
}

}  // namespace

Result<Component> Component::compile(std::string_view input, Encoder encode,
                                     const Options& options) {
  FW_TRY(PartList parts, parse_pattern_string(input, options, encode));
  RegexpAndNames generated = generate_regexp(parts, options);
  Component c;
  c.pattern_ = generate_pattern_string(parts, options);
  c.regexp_ = std::move(generated.regexp);
  c.names_ = std::move(generated.names);
  c.ignore_case_ = options.ignore_case;
  c.has_regexp_groups_ = std::any_of(
      parts.begin(), parts.end(), [](const Part& part) { return part.type == PartType::Regexp; });
  if (c.has_regexp_groups_) {
    FW_TRY(c.regex_, RegexMatcher::compile(c.regexp_, options.ignore_case));
    c.kind_ = Kind::Regex;
  } else if (is_lone_wildcard(parts)) {
    c.kind_ = Kind::Anything;
  } else if (is_fixed_prefix(parts)) {
    c.kind_ = Kind::Prefix;
    if (parts.size() == 2)
      c.exact_ = parts[0].value;
    c.exact_ += parts.back().prefix;
  } else if (is_fixed_text(parts)) {
    c.kind_ = Kind::Exact;
    for (const Part& part : parts)
      c.exact_ += part.value;
  } else {
    c.kind_ = Kind::Parts;
    c.parts_ = std::make_shared<const PartMatcher>(parts, options);
  }
  return c;
}

std::optional<Component::Groups> Component::exec(std::string_view input) const {
  switch (kind_) {
    case Kind::Anything:
      if (has_line_end(input))
        return std::nullopt;
      return Groups{std::string(input)};
    case Kind::Exact: {
      const bool same = ignore_case_ ? equals_ignoring_ascii_case(input, exact_) : input == exact_;
      if (!same)
        return std::nullopt;
      return Groups{};
    }
    case Kind::Prefix: {
      if (!starts_with(input, exact_, ignore_case_) || has_line_end(input))
        return std::nullopt;
      return Groups{std::string(input.substr(exact_.size()))};
    }
    case Kind::Parts: {
      auto captures = parts_->match(input);
      if (!captures)
        return std::nullopt;
      Groups groups;
      groups.reserve(captures->size());
      for (const auto& capture : *captures) {
        groups.push_back(capture ? std::optional<std::string>(*capture) : std::nullopt);
      }
      return groups;
    }
    case Kind::Regex:
      return regex_->match(input);
  }
  return std::nullopt;
}

bool Component::test(std::string_view input) const {
  switch (kind_) {
    case Kind::Anything:
      return !has_line_end(input);
    case Kind::Exact:
      return ignore_case_ ? equals_ignoring_ascii_case(input, exact_) : input == exact_;
    case Kind::Prefix:
      return starts_with(input, exact_, ignore_case_) && !has_line_end(input);
    default:
      return exec(input).has_value();
  }
}

bool matches_special_scheme(const Component& protocol) {
  return std::any_of(url::special_schemes.begin(), url::special_schemes.end(),
                     [&](std::string_view scheme) { return protocol.test(scheme); });
}

}  // namespace fw::urlpattern
