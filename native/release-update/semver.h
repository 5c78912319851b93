#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// A version in Semantic Versioning 2.0.0 syntax.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // Strict: no leading "v", no whitespace, all three numbers, no leading zeros in numbers or
  // numeric pre-release identifiers. Nothing when `text` is no such version.
  static std::optional<SemVer> parse(std::string_view text);
};

// Semantic Versioning 2.0.0 precedence, then build metadata as a last tie-break: a version with
// build metadata orders after the same version without it, and identifiers compare pair by pair
// (numeric ones by value, then more leading zeros greater; numeric below alphanumeric; others by
// bytes; more identifiers greater).
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
inline bool operator==(const SemVer& a, const SemVer& b) {
  return (a <=> b) == 0;
}

// The version written in Semantic Versioning syntax: what parse() read, byte for byte.
std::string to_string(const SemVer& version);

}  // namespace tolvan
