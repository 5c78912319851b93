/*
 * Tests how the `payload` argument of clipboard_write is read and written: a value tagged by
 * `kind` as either text or image. Each case puts the JSON under the `payload` key of a
 * clipboard_write message and reads it back, so every error carries the command prefix. Refusals
 * are checked word for word, including which fault is reported when several are present. Accepted
 * input covers both the object form and the array form `[tag, field]`. Writing is checked for
 * exact compact text and for reading back the same value.
 */
#include "native/desktop-clipboard/payload.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Only the command name and the body carry data here; the third member is null and the App is
// built from nullptr.
fw::app::Message write_call(fw::ipc::Body body) {
  return fw::app::Message{"clipboard_write", std::move(body), nullptr, fw::app::App(nullptr)};
}

// nlohmann::json::parse throws on malformed text, so every case must be valid JSON; the faults
// tested are faults of shape, not of syntax.
fw::Result<Payload> read_argument(std::string_view payload_json) {
  nlohmann::json args = nlohmann::json::object();
  args["payload"] = nlohmann::json::parse(payload_json);
  return deserialize_payload(write_call(std::move(args)));
}

// Every refusal is this prefix followed by the reader's own message, so the tables below list only
// the part after it.
constexpr std::string_view kPrefix = "invalid args `payload` for command `clipboard_write`: ";

struct RefusedCase {
  std::string_view payload_json;
  std::string_view reader_message;
};

// The rows fix the order of checks: a value that is neither object nor array is refused first,
// then the `kind` tag (missing, wrong type, or an unknown name, compared with case), then the
// variant's fields. Among field faults, the key that sorts first decides: `aaa` sorts before
// `text`, so an unknown field is reported instead of the integer 5; `Text` (byte 0x54) sorts
// before `text` (0x74); `zzz` sorts after, so the type fault of `text` wins. In the array form the
// first element is the tag, and a wrong element type is reported before an excess count, as in
// `["text",1,2]`.
TEST(DeserializePayload, RefusesWithTheFirstFaultItMeets) {
  const RefusedCase cases[] = {
      // Neither object nor array.
      {"null", "invalid type: null, expected internally tagged enum Payload"},
      {"true", "invalid type: boolean `true`, expected internally tagged enum Payload"},
      {"7", "invalid type: integer `7`, expected internally tagged enum Payload"},
      {"-7", "invalid type: integer `-7`, expected internally tagged enum Payload"},
      {"2.0", "invalid type: floating point `2.0`, expected internally tagged enum Payload"},
      {R"("a\"b")", R"(invalid type: string "a\"b", expected internally tagged enum Payload)"},
      // The tag.
      {R"({"text":"abc"})", "missing field `kind`"},
      {"{}", "missing field `kind`"},
      {R"({"kind":1,"text":"abc"})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":null})", "invalid type: null, expected variant identifier"},
      {R"({"kind":["text"]})", "invalid type: sequence, expected variant identifier"},
      {R"({"kind":"Text","text":"abc"})", "unknown variant `Text`, expected `text` or `image`"},
      {R"({"kind":"png"})", "unknown variant `png`, expected `text` or `image`"},
      // A bad tag wins even over a key that sorts before it.
      {R"({"aaa":1,"kind":"bad","text":2})", "unknown variant `bad`, expected `text` or `image`"},
      // The variant's field.
      {R"({"kind":"text"})", "missing field `text`"},
      {R"({"kind":"image"})", "missing field `png`"},
      {R"({"kind":"text","text":null})", "invalid type: null, expected a string"},
      {R"({"kind":"image","png":5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind":"text","text":{}})", "invalid type: map, expected a string"},
      {R"({"kind":"image","text":"abc"})", "unknown field `text`, expected `png`"},
      {R"({"kind":"text","png":"AAAA"})", "unknown field `png`, expected `text`"},
      {R"({"kind":"text","note":"x","text":"abc"})", "unknown field `note`, expected `text`"},
      // Several faults beside the tag: the key that sorts first by bytes decides.
      {R"({"text":5,"kind":"text","aaa":1})", "unknown field `aaa`, expected `text`"},
      {R"({"zzz":1,"kind":"text","text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind":"text","Text":"x","text":"abc"})", "unknown field `Text`, expected `text`"},
      // The array form.
      {"[]", "missing field `kind`"},
      {"[1]", "invalid type: integer `1`, expected variant identifier"},
      {R"(["Image","AAAA"])", "unknown variant `Image`, expected `text` or `image`"},
      {R"(["text"])", "invalid length 0, expected struct variant Payload::Text with 1 element"},
      {R"(["image"])", "invalid length 0, expected struct variant Payload::Image with 1 element"},
      {R"(["text",null])", "invalid type: null, expected a string"},
      {R"(["text",1,2])", "invalid type: integer `1`, expected a string"},
      {R"(["text","a","b"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["image","AAAA",1,2])", "invalid length 3, expected 1 element in sequence"},
  };
  // ASSERT stops at the first payload that is wrongly accepted, since its error() would then have
  // nothing to compare.
  for (const auto& c : cases) {
    auto result = read_argument(c.payload_json);
    ASSERT_FALSE(result.ok()) << c.payload_json;
    EXPECT_EQ(result.error(), std::string(kPrefix) + std::string(c.reader_message))
        << c.payload_json;
  }
}

struct AcceptedCase {
  std::string_view payload_json;
  Payload payload;
};

// Key order inside the object does not matter, empty strings are accepted for both variants, and
// `["text","abc"]` gives the same value as the object form.
TEST(DeserializePayload, ReadsBothFormsOfBothVariants) {
  const AcceptedCase cases[] = {
      {R"({"kind":"text","text":"abc"})", {Payload::Text{"abc"}}},
      {R"({"text":"abc","kind":"text"})", {Payload::Text{"abc"}}},
      {R"({"kind":"text","text":""})", {Payload::Text{""}}},
      {R"({"kind":"image","png":"AAAA"})", {Payload::Image{"AAAA"}}},
      // Base64 is not judged here.
      {R"({"kind":"image","png":"not base64!"})", {Payload::Image{"not base64!"}}},
      {R"({"kind":"image","png":""})", {Payload::Image{""}}},
      {R"(["text","abc"])", {Payload::Text{"abc"}}},
      {R"(["image","AAAA"])", {Payload::Image{"AAAA"}}},
  };
  for (const auto& c : cases) {
    auto result = read_argument(c.payload_json);
    // The error is printed on failure so that a wrongly refused row shows the reader's reason.
    ASSERT_TRUE(result.ok()) << c.payload_json << ": " << result.error();
    EXPECT_EQ(*result, c.payload) << c.payload_json;
  }
}

// Faults met before the payload itself is reached, a missing `payload` key or a bytes body in
// place of a JSON one, get the same prefix around the framework's lookup message.
TEST(DeserializePayload, TheArgumentLookupIsWrappedToo) {
  auto missing = deserialize_payload(write_call(nlohmann::json::object({{"other", 1}})));
  EXPECT_EQ(missing.error(),
            "invalid args `payload` for command `clipboard_write`: command clipboard_write missing "
            "required key payload");
  auto bytes = deserialize_payload(write_call(std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(
      bytes.error(),
      "invalid args `payload` for command `clipboard_write`: command clipboard_write expected "
      "a value for key payload but the IPC call used a bytes payload");
}

TEST(SerializePayload, WritesCompactJsonWithKindFirst) {
  EXPECT_EQ(serialize_payload({Payload::Text{"abc"}}), R"({"kind":"text","text":"abc"})");
  EXPECT_EQ(serialize_payload({Payload::Image{"iVBORw0KGgo="}}),
            R"({"kind":"image","png":"iVBORw0KGgo="})");
  EXPECT_EQ(serialize_payload({Payload::Text{"a\nb"}}), R"({"kind":"text","text":"a\nb"})");
  EXPECT_EQ(serialize_payload({Payload::Text{"\"/\\\x01\x7f é"}}),
            "{\"kind\":\"text\",\"text\":\"\\\"/\\\\\\u0001\x7f é\"}");
}

// The values include control bytes, 0x7f, non-ASCII letters and a four-byte UTF-8 emoji, so
// escaping and reading must agree on all of them.
TEST(SerializePayload, WhatIsWrittenReadsBackTheSame) {
  const Payload payloads[] = {
      {Payload::Text{""}},
      {Payload::Text{"line\nbreak\ttab \"quoted\" \\ \x1f \x7f grön 😀"}},
      {Payload::Image{"iVBORw0KGgo="}},
  };
  for (const auto& payload : payloads) {
    // The written text is parsed first, so the reader gets a JSON object under `payload`, not a
    // string holding JSON.
    nlohmann::json args = {{"payload", nlohmann::json::parse(serialize_payload(payload))}};
    auto read = deserialize_payload(write_call(std::move(args)));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, payload);
  }
}

}  // namespace
}  // namespace tolvan
