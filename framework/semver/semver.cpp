/*
 * Parses, prints and orders Semantic Versioning strings. `parse` cuts off the build after the
 * first '+', then the pre-release after the first '-', and reads three dot-separated numbers from
 * what remains. `parse_identifiers` checks both identifier lists. `precedence` compares the three
 * numbers, then whether a pre-release is present, then the pre-release identifiers through
 * `compare_identifiers`.
 */
#include "framework/semver/semver.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace fw::semver {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool is_numeric(std::string_view text) {
  return std::ranges::all_of(text, is_digit);
}
bool has_leading_zero(std::string_view digits) {
  return digits.size() > 1 && digits[0] == '0';
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || !is_numeric(text) || has_leading_zero(text)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  // `from_chars` reports values above 18446744073709551615 as an error, so oversized numbers fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Splits at "." into non-empty identifiers of [0-9A-Za-z-]; numeric ones may have leading zeros
// only when `allow_leading_zeros`.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text,
                                                          bool allow_leading_zeros) {
  std::vector<std::string> identifiers;
  while (true) {
    // An empty part ("a..b", ".a" or "a.") fails the check below.
    const std::size_t dot = text.find('.');
    const std::string_view identifier = text.substr(0, dot);
    if (identifier.empty() || !std::ranges::all_of(identifier, is_identifier_char) ||
        (!allow_leading_zeros && is_numeric(identifier) && has_leading_zero(identifier))) {
      return std::nullopt;
    }
    identifiers.emplace_back(identifier);
    if (dot == std::string_view::npos) {
      return identifiers;
    }
    text.remove_prefix(dot + 1);
  }
}

// Digit strings by numeric value, of any length; equal values with more leading zeros greater.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  // An all-zero string has no non-zero digit, so `min` yields an empty value. Example: "010" vs
  // "10" have equal values, and length 3 > 2 makes "010" greater.
  const std::string_view a_value = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string_view b_value = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (auto by_length = a_value.size() <=> b_value.size(); by_length != 0) {
    return by_length;
  }
  if (auto by_digits = a_value <=> b_value; by_digits != 0) {
    return by_digits;
  }
  return a.size() <=> b.size();
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    return compare_numeric(a, b);
  }
  if (a_numeric != b_numeric) {
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  // Byte order, so "B" sorts below "a".
  return a <=> b;
}

}  // namespace

std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  // When one list is a prefix of the other, the shorter list is less.
  return std::lexicographical_compare_three_way(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const std::string& x, const std::string& y) { return compare_identifier(x, y); });
}

std::optional<Version> Version::parse(std::string_view text) {
  Version version;
  // The '+' is found first, so a hyphen in the build stays there: "1.0.0+a-b" gives build ["a-b"].
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), true);
    if (!build) {
      return std::nullopt;
    }
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Only the first hyphen splits: "1.0.0-rc-1" gives pre-release ["rc-1"].
  const std::size_t hyphen = text.find('-');
  if (hyphen != std::string_view::npos) {
    auto pre_release = parse_identifiers(text.substr(hyphen + 1), false);
    if (!pre_release) {
      return std::nullopt;
    }
    version.pre_release = std::move(*pre_release);
    text = text.substr(0, hyphen);
  }
  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) {
      return std::nullopt;
    }
    const auto number = parse_number(text.substr(0, dot));
    if (!number) {
      return std::nullopt;
    }
    *parts[i] = *number;
    // `min` keeps the third pass from removing past the end.
    text.remove_prefix(std::min(dot + 1, text.size()));
  }
  return version;
}

std::string to_string(const Version& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  const auto append = [&text](char separator, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
      // The separator goes only before the first identifier, and an empty list adds nothing.
      text += i == 0 ? separator : '.';
      text += identifiers[i];
    }
  };
  append('-', version.pre_release);
  append('+', version.build);
  return text;
}

std::weak_ordering precedence(const Version& a, const Version& b) {
  if (auto core = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      core != 0) {
    return core;
  }
  // A version without a pre-release is greater than the same version with one.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
  }
  // The strong result converts to a weak one.
  return compare_identifiers(a.pre_release, b.pre_release);
}

}  // namespace fw::semver
