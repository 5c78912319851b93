#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw::urlpattern {

// Where one group of a match lies in the input, by position; unset when the group took no part in
// the match. Matchers write captures into storage the caller owns, one per group, or into an
// empty span when the caller only asks whether the input matches.
struct Capture {
  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  std::size_t begin = kUnset;
  std::size_t end = kUnset;

  bool is_set() const { return begin != kUnset && end != kUnset; }
};

using Groups = std::vector<std::optional<std::string>>;  // one per group name, in order

// The text of each capture: the owned form that match results hand out.
inline Groups groups_of(std::string_view input, std::span<const Capture> captures) {
  Groups groups;
  groups.reserve(captures.size());
  for (const Capture& capture : captures) {
    if (capture.is_set()) {
      groups.emplace_back(std::string(input.substr(capture.begin, capture.end - capture.begin)));
    } else {
      groups.emplace_back();
    }
  }
  return groups;
}

}  // namespace fw::urlpattern
