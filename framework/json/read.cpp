#include "framework/json/read.h"

#include <string>
#include <utility>
#include <vector>

namespace fw::json {
namespace {

using Json = nlohmann::json;

// Builds the value as the parser announces it, counting how deep it is.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  explicit Builder(std::size_t max_nesting) : max_nesting_(max_nesting) {}

  Json take() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }
  std::size_t error_offset() const { return error_offset_; }

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t&) override { return put(value); }
  bool string(string_t& value) override { return put(std::move(value)); }
  bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& key) override {
    slot_ = &(*open_.back())[std::move(key)];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    // The parser counts the byte it stopped at from 1.
    error_offset_ = position > 0 ? position - 1 : 0;
    return false;
  }

 private:
  // Places a finished value where the parser is: the root, the next array element or the value of
  // the key just read.
  template <class Value>
  Json* place(Value&& value) {
    if (open_.empty()) {
      root_ = std::forward<Value>(value);
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.emplace_back(std::forward<Value>(value));
      return &container.back();
    }
    *slot_ = std::forward<Value>(value);
    return slot_;
  }
  template <class Value>
  bool put(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }
  bool open(Json container) {
    if (open_.size() == max_nesting_) {
      too_deep_ = true;
      return false;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::size_t max_nesting_;
  Json root_;
  std::vector<Json*> open_;
  Json* slot_ = nullptr;
  bool too_deep_ = false;
  std::size_t error_offset_ = 0;
};

Error invalid_at(std::size_t offset) {
  return fail("invalid JSON at offset " + std::to_string(offset));
}

}  // namespace

Result<nlohmann::json> read_strict(std::string_view text, std::size_t max_nesting) {
  // The parser takes a NUL byte for the end of its input; no JSON text holds one unescaped.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return invalid_at(nul);
  Builder builder(max_nesting);
  if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                       /*strict=*/true)) {
    if (builder.too_deep())
      return fail("JSON nested deeper than " + std::to_string(max_nesting) + " levels");
    return invalid_at(builder.error_offset());
  }
  return builder.take();
}

}  // namespace fw::json
