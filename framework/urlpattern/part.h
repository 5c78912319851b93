#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::urlpattern {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

// One piece of a parsed component pattern.
struct Part {
  PartType type = PartType::FixedText;
  std::string value;  // the fixed text, or the regular expression of a Regexp part
  Modifier modifier = Modifier::None;
  std::string name;  // group name; numbered from "0" for unnamed groups
  std::string prefix;
  std::string suffix;
};

using PartList = std::vector<Part>;

// How one component's pattern is read: the code point that ends a segment ("/" in paths, "." in
// host names), the one that a group may take as its implicit prefix, and case folding.
struct Options {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;
};

inline Options default_options() {
  return {};
}
inline Options hostname_options() {
  return {".", "", false};
}
inline Options pathname_options() {
  return {"/", "/", false};
}

// Canonicalises the fixed text of one component; fails on text no URL could hold.
using Encoder = Result<std::string> (*)(std::string_view);

}  // namespace fw::urlpattern
