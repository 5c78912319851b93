#include "native/release-update/manifest_reader.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/json/describe.h"

namespace tolvan {
namespace {

using Json = nlohmann::json;
using PlatformMap = std::unordered_map<std::string, Platform>;
using ArtifactList = std::vector<Artifact>;

// A record under construction, and where the next JSON value is stored.
using Record = std::variant<Manifest*, Platform*, Artifact*>;
using Target =
    std::variant<std::string*, Manifest*, Platform*, Artifact*, PlatformMap*, ArtifactList*>;

// The fields of a record in order; the first `required` of them must be given.
struct RecordShape {
  std::string_view name;
  std::span<const std::string_view> fields;
  std::size_t required;
};

constexpr std::string_view kManifestFields[] = {"appId", "channel", "version", "platforms"};
constexpr std::string_view kPlatformFields[] = {"primaryArtifact", "artifacts"};
constexpr std::string_view kArtifactFields[] = {"versionedUrl", "architecture", "sha256", "format"};
constexpr RecordShape kManifestShape{"Manifest", kManifestFields, 4};
constexpr RecordShape kPlatformShape{"Platform", kPlatformFields, 1};
constexpr RecordShape kArtifactShape{"Artifact", kArtifactFields, 3};

const RecordShape& shape_of(Manifest*) {
  return kManifestShape;
}
const RecordShape& shape_of(Platform*) {
  return kPlatformShape;
}
const RecordShape& shape_of(Artifact*) {
  return kArtifactShape;
}

std::array<Target, 4> field_targets(Manifest* m) {
  return {&m->appId, &m->channel, &m->version, &m->platforms};
}
std::array<Target, 2> field_targets(Platform* p) {
  return {&p->primaryArtifact, &p->artifacts};
}
std::array<Target, 4> field_targets(Artifact* a) {
  return {&a->versionedUrl, &a->architecture, &a->sha256, &a->format};
}

const RecordShape& record_shape(const Record& record) {
  return std::visit([](auto* r) -> const RecordShape& { return shape_of(r); }, record);
}

Target field_target(Record record, std::size_t index) {
  return std::visit([index](auto* r) { return field_targets(r)[index]; }, record);
}

// How a reader message names what a target expects.
struct Expectation {
  std::string operator()(std::string*) const { return "a string"; }
  std::string operator()(PlatformMap*) const { return "a map"; }
  std::string operator()(ArtifactList*) const { return "a sequence"; }
  std::string operator()(auto* record) const {
    return "struct " + std::string(shape_of(record).name);
  }
};

std::string expectation(const Target& target) {
  return std::visit(Expectation{}, target);
}

struct RecordFrame {
  Record record;
  bool array_form = false;
  std::size_t next_index = 0;  // array form: position of the next element
  unsigned seen = 0;           // object form: one bit per field already given
  std::optional<std::size_t> pending =
      std::nullopt;  // object form: field of the current member, none to skip
};
struct MapFrame {
  PlatformMap* map;
  std::string pending_key;
};
struct ListFrame {
  ArtifactList* list;
};
// Inside a value that is not read; counts open containers.
struct SkipFrame {
  std::size_t depth = 1;
};
using Frame = std::variant<RecordFrame, MapFrame, ListFrame, SkipFrame>;

struct SkipValue {};
using Slot = std::variant<Target, SkipValue>;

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

// The body as the JSON reader sees it, byte by byte. Each well-formed number outside a string
// reaches the reader as the one digit 0: no number's value is ever used, and so a number beyond
// the range of double (1e400) in a skipped member is skipped like any other value instead of
// ending the read. A malformed number passes unchanged, for the reader to reject. The cursor
// also tells how far the reader has read and the text of the last number it was given.
class BodyCursor {
 public:
  explicit BodyCursor(std::string_view body) : body_(body) { settle(); }

  bool at_end() const { return at_ == body_.size(); }
  const char& current() const { return current_; }
  // Bytes of the body the reader has taken.
  std::size_t consumed() const { return at_; }
  std::string_view last_number() const { return last_number_; }

  void advance() {
    if (step_ == 1) {
      track_strings(body_[at_]);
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

  // Decides what the reader is given for the bytes at the current position.
  void settle() {
    step_ = 1;
    if (at_end()) {
      return;
    }
    current_ = body_[at_];
    if (in_string_ || at_ < raw_until_ || !(current_ == '-' || is_digit(current_))) {
      return;
    }
    std::size_t run_end = at_;
    while (run_end < body_.size() && is_number_char(body_[run_end])) {
      ++run_end;
    }
    const std::string_view run = body_.substr(at_, run_end - at_);
    if (is_json_number(run)) {
      current_ = '0';
      step_ = run.size();
      last_number_ = run;
    } else {
      raw_until_ = run_end;
    }
  }

  std::string_view body_;
  std::size_t at_ = 0;
  std::size_t step_ = 1;  // bytes of the body that the current character stands for
  char current_ = 0;
  std::size_t raw_until_ = 0;  // the end of a malformed number, passed on byte by byte
  bool in_string_ = false;
  bool escaped_ = false;
  std::string_view last_number_;
};

// An input iterator over a BodyCursor; the default one is the end.
class CursorIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CursorIterator() = default;
  explicit CursorIterator(BodyCursor* cursor) : cursor_(cursor) {}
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
  BodyCursor* cursor_ = nullptr;
};

// Appends the line and column (both from 1, columns in bytes) of the byte at `offset`.
std::string with_location(std::string message, std::string_view body, std::size_t offset) {
  const std::string_view before = body.substr(0, offset);
  std::size_t line = 1;
  for (char c : before) {
    line += c == '\n' ? 1 : 0;
  }
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column =
      line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Builds the Manifest from the reader's events in one pass. Every handler returns false to stop
// the read at the first failure.
class ManifestHandler {
 public:
  ManifestHandler(std::string_view body, const BodyCursor& cursor) : body_(body), cursor_(cursor) {}

  Manifest& manifest() { return manifest_; }
  const std::string& error() const { return error_; }
  // Where the manifest's value ended in the body, once it is complete.
  std::size_t value_end() const { return value_end_; }

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(Json::number_integer_t) { return scalar(number_read()); }
  bool number_unsigned(Json::number_unsigned_t) { return scalar(number_read()); }
  bool number_float(Json::number_float_t, const std::string&) { return scalar(number_read()); }
  // Required by the reader's interface; JSON text never holds binary values.
  bool binary(Json::binary_t&) { return fail("binary values are not supported"); }

  bool string(std::string& value) {
    Slot slot;
    if (!take_slot(slot)) {
      return false;
    }
    if (std::holds_alternative<SkipValue>(slot)) {
      return true;
    }
    const Target& target = std::get<Target>(slot);
    if (auto* const* text = std::get_if<std::string*>(&target)) {
      **text = std::move(value);
      return true;
    }
    return fail(fw::json::invalid_type(Json(value), expectation(target)));
  }

  bool start_object(std::size_t) { return open_container(false); }
  bool start_array(std::size_t) { return open_container(true); }
  bool end_object() { return close_container(); }
  bool end_array() { return close_container(); }

  bool key(std::string& name) {
    Frame& top = stack_.back();
    if (auto* map = std::get_if<MapFrame>(&top)) {
      map->pending_key = std::move(name);
      return true;
    }
    auto* record = std::get_if<RecordFrame>(&top);
    if (record == nullptr) {
      return true;
    }
    record->pending.reset();
    const auto fields = record_shape(record->record).fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i] == name) {
        if ((record->seen & (1u << i)) != 0) {
          return fail("duplicate field `" + name + "`");
        }
        record->seen |= 1u << i;
        record->pending = i;
      }
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    if (done_) {
      return fail("trailing characters");
    }
    // The reader's message, without its "[json.exception.parse_error.101] " tag.
    const std::string_view what = ex.what();
    const std::size_t tag_end = what.find("] ");
    error_ = std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2));
    return false;
  }

 private:
  bool fail(std::string message) {
    // Points at the last byte the reader took.
    const std::size_t consumed = cursor_.consumed();
    error_ = with_location(std::move(message), body_, consumed == 0 ? 0 : consumed - 1);
    return false;
  }

  // Decides where the value that starts now goes.
  bool take_slot(Slot& slot) {
    if (stack_.empty()) {
      slot = Target{&manifest_};
      return true;
    }
    Frame& top = stack_.back();
    if (std::holds_alternative<SkipFrame>(top)) {
      slot = SkipValue{};
    } else if (auto* record = std::get_if<RecordFrame>(&top)) {
      if (!record->array_form) {
        slot = record->pending ? Slot{field_target(record->record, *record->pending)}
                               : Slot{SkipValue{}};
      } else {
        const std::size_t count = record_shape(record->record).fields.size();
        if (record->next_index == count) {
          return fail("trailing characters");
        }
        slot = field_target(record->record, record->next_index++);
      }
    } else if (auto* map = std::get_if<MapFrame>(&top)) {
      // A repeated platform key starts over: the later platform replaces the earlier one.
      Platform& platform = (*map->map)[map->pending_key];
      platform = Platform{};
      slot = Target{&platform};
    } else {
      ArtifactList& list = *std::get<ListFrame>(top).list;
      list.emplace_back();
      slot = Target{&list.back()};
    }
    return true;
  }

  bool scalar(const Json& value) {
    Slot slot;
    if (!take_slot(slot)) {
      return false;
    }
    if (std::holds_alternative<SkipValue>(slot)) {
      return true;
    }
    return fail(fw::json::invalid_type(value, expectation(std::get<Target>(slot))));
  }

  bool open_container(bool is_array) {
    Slot slot;
    if (!take_slot(slot)) {
      return false;
    }
    if (std::holds_alternative<SkipValue>(slot)) {
      if (auto* skip = stack_.empty() ? nullptr : std::get_if<SkipFrame>(&stack_.back())) {
        ++skip->depth;
      } else {
        stack_.emplace_back(SkipFrame{});
      }
      return true;
    }
    const Target& target = std::get<Target>(slot);
    if (auto* const* map = std::get_if<PlatformMap*>(&target); map != nullptr && !is_array) {
      stack_.emplace_back(MapFrame{*map, {}});
      return true;
    }
    if (auto* const* list = std::get_if<ArtifactList*>(&target); list != nullptr && is_array) {
      stack_.emplace_back(ListFrame{*list});
      return true;
    }
    if (auto record = as_record(target)) {
      stack_.emplace_back(RecordFrame{*record, is_array});
      return true;
    }
    return fail(
        fw::json::invalid_type(is_array ? Json::array() : Json::object(), expectation(target)));
  }

  static std::optional<Record> as_record(const Target& target) {
    if (auto* const* m = std::get_if<Manifest*>(&target)) {
      return Record{*m};
    }
    if (auto* const* p = std::get_if<Platform*>(&target)) {
      return Record{*p};
    }
    if (auto* const* a = std::get_if<Artifact*>(&target)) {
      return Record{*a};
    }
    return std::nullopt;
  }

  bool close_container() {
    Frame& top = stack_.back();
    if (auto* skip = std::get_if<SkipFrame>(&top); skip != nullptr && --skip->depth > 0) {
      return true;
    }
    if (auto* record = std::get_if<RecordFrame>(&top)) {
      const RecordShape& shape = record_shape(record->record);
      if (record->array_form && record->next_index < shape.required) {
        return fail("invalid length " + std::to_string(record->next_index) + ", expected struct " +
                    std::string(shape.name) + " with " + std::to_string(shape.fields.size()) +
                    " elements");
      }
      for (std::size_t i = 0; !record->array_form && i < shape.required; ++i) {
        if ((record->seen & (1u << i)) == 0) {
          return fail("missing field `" + std::string(shape.fields[i]) + "`");
        }
      }
    }
    stack_.pop_back();
    done_ = stack_.empty();
    value_end_ = cursor_.consumed();
    return true;
  }

  // The number as the body wrote it (the reader was given a stand-in).
  Json number_read() const {
    Json value = Json::parse(cursor_.last_number(), nullptr, false);
    return value.is_discarded() ? Json(std::numeric_limits<double>::infinity()) : value;
  }

  std::string_view body_;
  const BodyCursor& cursor_;
  Manifest manifest_;
  std::vector<Frame> stack_;
  bool done_ = false;
  std::size_t value_end_ = 0;
  std::string error_;
};

}  // namespace

fw::Result<Manifest> parse_manifest_bytes(std::string_view body) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (body.starts_with(kByteOrderMark)) {
    return fw::fail(with_location("expected value", body, 0));
  }
  if (body.find_first_not_of(" \t\n\r") == std::string_view::npos) {
    return fw::fail(with_location("end of input while a value was expected", body, body.size()));
  }
  BodyCursor cursor(body);
  ManifestHandler handler(body, cursor);
  if (!Json::sax_parse(CursorIterator(&cursor), CursorIterator(), &handler)) {
    return fw::fail(handler.error());
  }
  // The JSON reader takes a NUL byte for the end of its input; every byte counts here.
  const std::size_t trailing = body.find_first_not_of(" \t\n\r", handler.value_end());
  if (trailing != std::string_view::npos) {
    return fw::fail(with_location("trailing characters", body, trailing));
  }
  return std::move(handler.manifest());
}

}  // namespace tolvan
