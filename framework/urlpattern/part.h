#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::urlpattern {

// URL Pattern Standard #part-type
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
// URL Pattern Standard #part-modifier
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

// URL Pattern Standard #part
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

// URL Pattern Standard #options
// How one component's pattern is read: the code point that ends a segment ("/" in paths, "." in
// host names), the one that a group may take as its implicit prefix, and case folding.
struct Options {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;
};

// URL Pattern Standard #default-options
inline Options default_options() {
  return {};
}
// URL Pattern Standard #hostname-options
inline Options hostname_options() {
  return {".", "", false};
}
// URL Pattern Standard #pathname-options
inline Options pathname_options() {
  return {"/", "/", false};
}

// URL Pattern Standard #encoding-callback
// Canonicalises the fixed text of one component; fails on text no URL could hold.
using Encoder = Result<std::string> (*)(std::string_view);

}  // namespace fw::urlpattern
