#include "framework/json/located.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>

namespace fw::json {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kWhitespace = " \t\n\r";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `text` is exactly one JSON number: an optional minus, an integer part without leading
// zeros, then an optional fraction and an optional exponent.
bool is_json_number(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) {
      ++at;
    }
    return at - start;
  };
  if (at < text.size() && text[at] == '-') {
    ++at;
  }
  const std::size_t integer_start = at;
  const std::size_t integer_digits = digits();
  if (integer_digits == 0 || (integer_digits > 1 && text[integer_start] == '0')) {
    return false;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (digits() == 0) {
      return false;
    }
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
    if (digits() == 0) {
      return false;
    }
  }
  return at == text.size();
}

bool is_number_char(char c) {
  return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The text as the JSON library sees it, byte by byte. Each well-formed number outside a string
// reaches the library as the one digit 0, so that a number beyond the range of double (1e400)
// never ends the read there; its handler is given the number's own text. A malformed number
// passes unchanged, for the library to reject. The cursor also tells how far the library has
// read.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) { settle(); }

  bool at_end() const { return at_ == text_.size(); }
  const char& current() const { return current_; }
  // Bytes of the text the library has taken.
  std::size_t consumed() const { return at_; }
  std::string_view last_number() const { return last_number_; }
  // Whether the number the library announces now is the last stand-in: it takes the stand-in and
  // looks at most one byte ahead. Otherwise it read the digits of a malformed run itself, which
  // can only end in a syntax error or, for a value alone, trailing characters.
  bool number_stood_in() const { return taken_since_stand_in_ <= 1; }
  // Where the last number given to the library ends in the text.
  std::size_t last_number_end() const {
    return static_cast<std::size_t>(last_number_.data() - text_.data()) + last_number_.size();
  }

  void advance() {
    if (step_ == 1) {
      track_strings(text_[at_]);
    }
    if (!stand_in_for_.empty()) {
      // The library has taken a stand-in; it may look ahead at the next one before it announces
      // this number.
      last_number_ = stand_in_for_;
      taken_since_stand_in_ = 0;
    } else if (taken_since_stand_in_ < kNoStandIn) {
      ++taken_since_stand_in_;
    }
    at_ += step_;
    settle();
  }

 private:
  void track_strings(char c) {
    if (!in_string_) {
      in_string_ = c == '"';
    } else if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      in_string_ = false;
    }
  }

  // Decides what the library is given for the bytes at the current position.
  void settle() {
    step_ = 1;
    stand_in_for_ = {};
    if (at_end()) {
      return;
    }
    current_ = text_[at_];
    if (in_string_ || at_ < raw_until_ || !(current_ == '-' || is_digit(current_))) {
      return;
    }
    std::size_t run_end = at_;
    while (run_end < text_.size() && is_number_char(text_[run_end])) {
      ++run_end;
    }
    const std::string_view run = text_.substr(at_, run_end - at_);
    if (is_json_number(run)) {
      current_ = '0';
      step_ = run.size();
      stand_in_for_ = run;
    } else {
      raw_until_ = run_end;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t step_ = 1;  // bytes of the text that the current character stands for
  char current_ = 0;
  std::size_t raw_until_ = 0;  // the end of a malformed number, passed on byte by byte
  bool in_string_ = false;
  bool escaped_ = false;
  static constexpr std::size_t kNoStandIn = static_cast<std::size_t>(-1);
  std::size_t taken_since_stand_in_ = kNoStandIn;  // bytes the library took after the last one
  std::string_view stand_in_for_;                  // the number the current character stands in for
  std::string_view last_number_;                   // the number of the last stand-in taken
};

// An input iterator over a TextCursor; the default one is the end.
class CursorIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CursorIterator() = default;
  explicit CursorIterator(TextCursor* cursor) : cursor_(cursor) {}
  reference operator*() const { return cursor_->current(); }
  CursorIterator& operator++() {
    cursor_->advance();
    return *this;
  }
  CursorIterator operator++(int) {
    CursorIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CursorIterator& a, const CursorIterator& b) {
    return a.at_end() == b.at_end();
  }

 private:
  bool at_end() const { return cursor_ == nullptr || cursor_->at_end(); }
  TextCursor* cursor_ = nullptr;
};

// Appends the line and column (both from 1, columns in bytes) of the byte at `offset`.
std::string with_location(std::string message, std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  std::size_t line = 1;
  for (char c : before) {
    line += c == '\n' ? 1 : 0;
  }
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column =
      line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Passes the library's events on to the handler and notes where the value ends and where the
// read stopped.
class Forwarder {
 public:
  Forwarder(LocatedHandler& handler, std::string_view text, const TextCursor& cursor)
      : handler_(handler), text_(text), cursor_(cursor) {}

  const std::string& error() const { return error_; }
  // Where the value ended in the text, once it is complete.
  std::size_t value_end() const { return value_end_; }

  bool null() { return scalar(handler_.null(), cursor_.consumed()); }
  bool boolean(bool value) { return scalar(handler_.boolean(value), cursor_.consumed()); }
  bool number_integer(Json::number_integer_t value) { return number(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return number(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return number(value); }
  bool string(std::string& value) { return scalar(handler_.string(value), cursor_.consumed()); }
  // Required by the library's interface; JSON text never holds binary values.
  bool binary(Json::binary_t&) { return go_on(fail("binary values are not supported")); }

  bool start_object(std::size_t) { return open(handler_.start_object()); }
  bool key(std::string& name) { return go_on(handler_.key(name)); }
  bool end_object() { return close(handler_.end_object()); }
  bool start_array(std::size_t) { return open(handler_.start_array()); }
  bool end_array() { return close(handler_.end_array()); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // The library's message is "[json.exception.parse_error.101] parse error at line 1, column 2:
    // syntax error ...; last read: '...'; expected ...". Its place and what it last read count
    // the stand-ins for numbers, so both are left out and our place is added.
    std::string_view what = ex.what();
    if (const std::size_t place_end = what.find(": "); place_end != std::string_view::npos) {
      what.remove_prefix(place_end + 2);
    }
    std::string description(what);
    if (const std::size_t last_read = what.find("; last read: ");
        last_read != std::string_view::npos) {
      // The expectation comes last and is the library's own text, never the input's.
      const std::size_t expected = what.rfind("; expected ");
      description = std::string(what.substr(0, last_read));
      if (expected != std::string_view::npos && expected > last_read) {
        description += what.substr(expected);
      }
    }
    return go_on(fail("parse error: " + description));
  }

 private:
  // The number as the text wrote it, when the library was given a stand-in; else its own.
  bool number(Json read) {
    if (!cursor_.number_stood_in()) {
      // The library looked one byte past the digits, inside the malformed run.
      return scalar(handler_.number(read), cursor_.consumed() - 1);
    }
    Json value = Json::parse(cursor_.last_number(), nullptr, false);
    if (value.is_discarded()) {
      value = std::numeric_limits<double>::infinity();
    }
    return scalar(handler_.number(value), cursor_.last_number_end());
  }

  bool scalar(Result<void> handled, std::size_t end) {
    if (depth_ == 0) {
      value_end_ = end;
    }
    return go_on(std::move(handled));
  }
  bool open(Result<void> handled) {
    ++depth_;
    return go_on(std::move(handled));
  }
  bool close(Result<void> handled) {
    --depth_;
    return scalar(std::move(handled), cursor_.consumed());
  }

  bool go_on(Result<void> handled) {
    if (handled) {
      return true;
    }
    // Points at the last byte the library took.
    const std::size_t consumed = cursor_.consumed();
    error_ = with_location(handled.error(), text_, consumed == 0 ? 0 : consumed - 1);
    return false;
  }

  LocatedHandler& handler_;
  std::string_view text_;
  const TextCursor& cursor_;
  std::size_t depth_ = 0;
  std::size_t value_end_ = 0;
  std::string error_;
};

}  // namespace

Result<void> parse_located(std::string_view text, LocatedHandler& handler) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) {
    return fail(with_location("expected value", text, 0));
  }
  if (text.find_first_not_of(kWhitespace) == std::string_view::npos) {
    return fail(with_location("end of input while a value was expected", text, text.size()));
  }
  TextCursor cursor(text);
  Forwarder forwarder(handler, text, cursor);
  // The library stops after the value; what follows is judged here, because the library would
  // take a NUL byte for the end of the text.
  if (!Json::sax_parse(CursorIterator(&cursor), CursorIterator(), &forwarder,
                       Json::input_format_t::json, /*strict=*/false)) {
    return fail(forwarder.error());
  }
  const std::size_t trailing = text.find_first_not_of(kWhitespace, forwarder.value_end());
  if (trailing != std::string_view::npos) {
    return fail(with_location("trailing characters", text, trailing));
  }
  return success();
}

}  // namespace fw::json
