#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::semver {

// A version in Semantic Versioning 2.0.0 syntax.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // Strict: no leading "v", no whitespace, all three numbers, no leading zeros in numbers or
  // numeric pre-release identifiers. Nothing when `text` is no such version.
  static std::optional<Version> parse(std::string_view text);

  // Equal when every part is, build metadata included.
  friend bool operator==(const Version&, const Version&) = default;
};

// The version written in Semantic Versioning syntax: what parse() read, byte for byte.
std::string to_string(const Version& version);

// Semantic Versioning 2.0.0 precedence: build metadata plays no part, so versions that differ
// only there are equivalent.
std::weak_ordering precedence(const Version& a, const Version& b);

// Dot-separated identifiers pair by pair from the left, the way precedence orders pre-release
// identifiers: numeric ones by value (of any length; of equal values, more leading zeros greater),
// numeric below alphanumeric, others by their bytes; when all pairs are equal, more identifiers
// greater.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b);

}  // namespace fw::semver
