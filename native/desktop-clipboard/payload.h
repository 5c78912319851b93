#pragma once

#include <string>
#include <variant>

#include "framework/app/call.h"
#include "framework/base/result.h"

namespace tolvan {

// The clipboard value exchanged with the page: JSON tagged by `kind`, either
// {"kind":"text","text":...} or {"kind":"image","png":...}.
struct Payload {
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Image {
    std::string png;  // standard padded Base64 of a PNG file, unchecked here
    friend bool operator==(const Image&, const Image&) = default;
  };
  std::variant<Text, Image> value;
  friend bool operator==(const Payload&, const Payload&) = default;
};

// Compact JSON with `kind` first.
std::string serialize_payload(const Payload& payload);

// Reads the call's argument `payload`. Either form is accepted: the object, or the array of the
// tag and the field's value. A failure is the page's rejection text
// ("invalid args `payload` for command `<command>`: <what is wrong>").
fw::Result<Payload> deserialize_payload(const fw::app::Message& message);

}  // namespace tolvan
