#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tolvan {

// What a clipboard read yields and what a back end is given to write.
struct ClipboardContent {
  struct Text {
    std::string text;  // UTF-8
  };
  struct Png {
    std::vector<std::uint8_t> bytes;  // a PNG file
  };
  std::variant<Text, Png> value;
};

}  // namespace tolvan
