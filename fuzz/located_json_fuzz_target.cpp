// libFuzzer target for the located JSON reader. Besides not crashing: every text the strict
// reader takes, the located reader takes too (but for one led by a byte-order mark), and its tokens
// rebuild the very same value; a text it takes stays taken with whitespace after it and is refused
// with any other byte after it; and every refusal names a line and column inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/json/located.h"
#include "framework/json/read.h"

namespace {

using Json = nlohmann::json;

// Rebuilds the value from the reader's tokens.
class Rebuilder final : public fw::json::LocatedHandler {
 public:
  Json value;

  fw::Result<void> null() override { return put(nullptr); }
  fw::Result<void> boolean(bool v) override { return put(v); }
  fw::Result<void> number(const Json& v) override { return put(v); }
  fw::Result<void> string(std::string& v) override { return put(v); }
  fw::Result<void> start_object() override { return open(Json::object()); }
  fw::Result<void> key(std::string& name) override {
    key_ = name;
    return fw::success();
  }
  fw::Result<void> end_object() override { return close(); }
  fw::Result<void> start_array() override { return open(Json::array()); }
  fw::Result<void> end_array() override { return close(); }

 private:
  Json* place(Json v) {
    if (open_.empty()) {
      value = std::move(v);
      return &value;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(v));
      return &container.back();
    }
    container[key_] = std::move(v);
    return &container[key_];
  }
  fw::Result<void> put(Json v) {
    place(std::move(v));
    return fw::success();
  }
  fw::Result<void> open(Json v) {
    open_.push_back(place(std::move(v)));
    return fw::success();
  }
  fw::Result<void> close() {
    if (open_.empty()) {
      std::abort();
    }
    open_.pop_back();
    return fw::success();
  }

  std::vector<Json*> open_;
  std::string key_;
};

// Counts the tokens and nothing else.
class Counter final : public fw::json::LocatedHandler {
 public:
  fw::Result<void> null() override { return fw::success(); }
  fw::Result<void> boolean(bool) override { return fw::success(); }
  fw::Result<void> number(const Json&) override { return fw::success(); }
  fw::Result<void> string(std::string&) override { return fw::success(); }
  fw::Result<void> start_object() override { return fw::success(); }
  fw::Result<void> key(std::string&) override { return fw::success(); }
  fw::Result<void> end_object() override { return fw::success(); }
  fw::Result<void> start_array() override { return fw::success(); }
  fw::Result<void> end_array() override { return fw::success(); }
};

bool located(std::string_view text) {
  Counter counter;
  return fw::json::parse_located(text, counter).ok();
}

// The line and column at the end of `error`, checked against the text's lines.
void check_place(std::string_view error, std::string_view text) {
  const std::size_t at = error.rfind(" at line ");
  const std::size_t column_at = error.rfind(" column ");
  if (at == std::string_view::npos || column_at == std::string_view::npos || column_at < at) {
    std::abort();
  }
  const unsigned long line = std::strtoul(std::string(error.substr(at + 9)).c_str(), nullptr, 10);
  const unsigned long column =
      std::strtoul(std::string(error.substr(column_at + 8)).c_str(), nullptr, 10);
  std::size_t lines = 1;
  for (char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  if (line < 1 || line > lines || column < 1 || column > text.size() + 1) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Rebuilder rebuilder;
  const auto read = fw::json::parse_located(text, rebuilder);
  const auto strict = fw::json::read_strict(text, std::numeric_limits<std::size_t>::max());
  // The library skips a byte-order mark; the located reader refuses one.
  if (strict && !text.starts_with("\xEF\xBB\xBF")) {
    if (!read || rebuilder.value != *strict) {
      std::abort();
    }
  }
  if (!read) {
    check_place(read.error(), text);
    return 0;
  }
  if (!located(text + " \r\n\t")) {
    std::abort();
  }
  constexpr std::string_view kTrailing[] = {"x", std::string_view("\0", 1), "]", "{}"};
  for (std::string_view trailing : kTrailing) {
    if (located(text + std::string(trailing))) {
      std::abort();
    }
  }
  return 0;
}
