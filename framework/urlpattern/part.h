#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::urlpattern {

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
// https://urlpattern.spec.whatwg.org/#part-modifier
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

// https://urlpattern.spec.whatwg.org/#part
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

// https://urlpattern.spec.whatwg.org/#options
// How one component's pattern is read: the code point that ends a segment ("/" in paths, "." in
// host names), the one that a group may take as its implicit prefix, and case folding.
struct Options {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;
};

// https://urlpattern.spec.whatwg.org/#default-options
inline Options default_options() {
  return {};
}
// https://urlpattern.spec.whatwg.org/#hostname-options
inline Options hostname_options() {
  return {".", "", false};
}
// https://urlpattern.spec.whatwg.org/#pathname-options
inline Options pathname_options() {
  return {"/", "/", false};
}

// https://urlpattern.spec.whatwg.org/#encoding-callback
// Canonicalises the fixed text of one component; fails on text no URL could hold.
using Encoder = Result<std::string> (*)(std::string_view);

}  // namespace fw::urlpattern
