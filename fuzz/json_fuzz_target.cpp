// libFuzzer target for the strict JSON reader and the descriptions of the values it reads.
// Besides not crashing: the reader agrees with the library's own parser on every text without a
// NUL byte that nests within the limit, and every floating-point description is a plain decimal
// that reads back to the very value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/json/describe.h"
#include "framework/json/read.h"

namespace {

// Describes every value of a tree, walking it with a stack of its own.
std::size_t nesting_of(const nlohmann::json& root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, std::size_t>> open = {{&root, 0}};
  while (!open.empty()) {
    const auto [value, depth] = open.back();
    open.pop_back();
    const std::string description = fw::json::describe(*value);
    if (value->is_number_float()) {
      const std::string_view prefix = "floating point `";
      if (!description.starts_with(prefix) || !description.ends_with('`'))
        std::abort();
      const std::string number =
          description.substr(prefix.size(), description.size() - prefix.size() - 1);
      if (number.find_first_of("eE") != std::string::npos || number.find('.') == std::string::npos)
        std::abort();
      if (std::strtod(number.c_str(), nullptr) != value->get<double>())
        std::abort();
    }
    if (value->is_structured()) {
      deepest = std::max(deepest, depth + 1);
      for (const auto& child : *value)
        open.push_back({&child, depth + 1});
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto strict = fw::json::read_strict(text);
  if (strict && nesting_of(*strict) > fw::json::kMaxNesting)
    std::abort();
  if (text.find('\0') != std::string_view::npos) {
    if (strict)
      std::abort();
    return 0;
  }
  // The library's parser walks no deeper than the limit lets through.
  const auto library = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (library.is_discarded()) {
    if (strict)
      std::abort();
  } else if (strict) {
    if (*strict != library)
      std::abort();
  } else if (strict.error().find("nested deeper") == std::string::npos) {
    std::abort();
  }
  return 0;
}
