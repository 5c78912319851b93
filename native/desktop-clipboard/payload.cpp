/*
 * Converts the clipboard Payload to and from the page's JSON. Reading accepts a JSON object keyed
 * by kind, or a two-element array of tag and field value. Each failure carries a specific text,
 * which deserialize_payload wraps into the invalid-args rejection for the payload argument.
 * Writing builds compact JSON by hand, with kind first.
 */
#include "native/desktop-clipboard/payload.h"

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/json/describe.h"
#include "framework/json/write.h"

namespace tolvan {
namespace {

using nlohmann::json;

// The argument's name, used both to look it up and in the wrapped error text.
constexpr std::string_view kArgument = "payload";

enum class Kind { Text, Image };

Payload make_payload(Kind kind, std::string field) {
  if (kind == Kind::Text) {
    return Payload{Payload::Text{std::move(field)}};
  }
  return Payload{Payload::Image{std::move(field)}};
}

std::string_view field_name(Kind kind) {
  return kind == Kind::Text ? "text" : "png";
}

std::string_view variant_name(Kind kind) {
  return kind == Kind::Text ? "Payload::Text" : "Payload::Image";
}

// Only the strings "text" and "image" are valid tags; any other JSON type fails as an invalid
// type.
fw::Result<Kind> read_tag(const json& tag) {
  if (!tag.is_string()) {
    return fw::fail(fw::json::invalid_type(tag, "variant identifier"));
  }
  const auto& name = tag.get_ref<const std::string&>();
  if (name == "text") {
    return Kind::Text;
  }
  if (name == "image") {
    return Kind::Image;
  }
  return fw::fail("unknown variant `" + name + "`, expected `text` or `image`");
}

fw::Result<std::string> read_field(const json& value) {
  if (!value.is_string()) {
    return fw::fail(fw::json::invalid_type(value, "a string"));
  }
  return value.get<std::string>();
}

// The first loop finds kind and sets aside every other key. The second loop then requires each of
// those to be the field of that kind. For example, {"kind":"image","text":"a"} fails with "unknown
// field `text`, expected `png`".
fw::Result<Payload> read_object(const json& object) {
  // Keys come in ascending byte order; the tag is judged when met, the rest only once it is known.
  std::optional<Kind> kind;
  std::vector<json::const_iterator> others;
  for (auto entry = object.begin(); entry != object.end(); ++entry) {
    if (entry.key() == "kind") {
      FW_TRY(kind, read_tag(entry.value()));
    } else {
      others.push_back(entry);
    }
  }
  // A missing kind is reported before any unexpected key, whatever else the object holds.
  if (!kind) {
    return fw::fail("missing field `kind`");
  }
  std::optional<std::string> field;
  for (const auto& entry : others) {
    if (entry.key() != field_name(*kind)) {
      return fw::fail("unknown field `" + entry.key() + "`, expected `" +
                      std::string(field_name(*kind)) + "`");
    }
    FW_TRY(field, read_field(entry.value()));
  }
  // For example, {"kind":"text"} gives "missing field `text`".
  if (!field) {
    return fw::fail("missing field `" + std::string(field_name(*kind)) + "`");
  }
  return make_payload(*kind, std::move(*field));
}

// Checks run in this order: tag, presence of the field, field type, then extra length. So ["text",
// 1, 2] fails on the field's type, not on its length.
fw::Result<Payload> read_array(const json& array) {
  if (array.empty()) {
    return fw::fail("missing field `kind`");
  }
  FW_TRY(Kind kind, read_tag(array[0]));
  if (array.size() < 2) {
    return fw::fail("invalid length 0, expected struct variant " + std::string(variant_name(kind)) +
                    " with 1 element");
  }
  FW_TRY(std::string field, read_field(array[1]));
  // The count excludes the tag. For example, ["text","a","b"] gives "invalid length 2, expected 1
  // element in sequence".
  if (array.size() > 2) {
    return fw::fail("invalid length " + std::to_string(array.size() - 1) +
                    ", expected 1 element in sequence");
  }
  return make_payload(kind, std::move(field));
}

// Strings, numbers, null and booleans all fail with an invalid-type text.
fw::Result<Payload> read_payload(const json& value) {
  if (value.is_object()) {
    return read_object(value);
  }
  if (value.is_array()) {
    return read_array(value);
  }
  return fw::fail(fw::json::invalid_type(value, "internally tagged enum Payload"));
}

}  // namespace

// The opening text fixes kind as the first key. write_string appends the field as a quoted,
// escaped JSON string.
std::string serialize_payload(const Payload& payload) {
  std::string out;
  if (const auto* text = std::get_if<Payload::Text>(&payload.value)) {
    out = R"({"kind":"text","text":)";
    fw::json::write_string(out, text->text);
  } else {
    out = R"({"kind":"image","png":)";
    fw::json::write_string(out, std::get<Payload::Image>(payload.value).png);
  }
  out += '}';
  return out;
}

// Every failure, whether a missing argument or a bad payload, is wrapped with the argument name
// and the command.
fw::Result<Payload> deserialize_payload(const fw::app::Message& message) {
  auto wrapped = [&](const std::string& reason) {
    return fw::fail(fw::ipc::invalid_args(kArgument, message.command, reason));
  };
  // A missing argument keeps the framework's own text inside the wrapper, as in "command
  // clipboard_write missing required key payload".
  auto argument = fw::app::argument(message, kArgument);
  if (!argument) {
    return wrapped(argument.error());
  }
  auto payload = read_payload(**argument);
  if (!payload) {
    return wrapped(payload.error());
  }
  return payload;
}

}  // namespace tolvan
