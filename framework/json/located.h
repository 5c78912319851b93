#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/base/result.h"

namespace fw::json {

// What a located read hands on, one call per token in document order. A call that fails stops
// the read; the read then fails with that call's message and the place where it stopped.
class LocatedHandler {
 public:
  virtual ~LocatedHandler() = default;

  virtual Result<void> null() = 0;
  virtual Result<void> boolean(bool value) = 0;
  // The number as the text wrote it, as the JSON library reads it alone; one beyond the range of
  // double is infinity.
  virtual Result<void> number(const nlohmann::json& value) = 0;
  virtual Result<void> string(std::string& value) = 0;
  virtual Result<void> start_object() = 0;
  virtual Result<void> key(std::string& name) = 0;
  virtual Result<void> end_object() = 0;
  virtual Result<void> start_array() = 0;
  virtual Result<void> end_array() = 0;
};

// Reads `text` as exactly one JSON value (RFC 8259, UTF-8) with only whitespace (space, tab, line
// feed, carriage return) around it, and hands its tokens to `handler`. The read keeps nothing of
// its own: values nest to any depth, and any well-formed number, however large, reaches the
// handler. Every failure ends with " at line <l> column <c>" (both from 1, columns in bytes) of
// the byte where the read stopped: the handler's message; "end of input while a value was
// expected" for a text of only whitespace; "expected value" for a text that starts with a UTF-8
// byte-order mark; "trailing characters" for anything but whitespace after the value, a NUL byte
// included; "parse error: " and the JSON library's description for malformed JSON.
Result<void> parse_located(std::string_view text, LocatedHandler& handler);

}  // namespace fw::json
