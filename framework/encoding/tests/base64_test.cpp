/*
 * Tests the strict base64 codec. It covers the RFC 4648 examples in both directions, round trips
 * of random bytes at every length below 200 and of all 256 byte values, and the alphabet order. It
 * also checks that malformed or non-canonical text is refused, including a single stray character
 * at each position of a long encoding.
 */
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "framework/encoding/base64.h"

namespace {

namespace base64 = fw::encoding::base64;

std::vector<std::uint8_t> bytes_of(std::string_view s) {
  return {s.begin(), s.end()};
}

// RFC 4648 section 10.
struct Vector {
  std::string_view plain;
  std::string_view encoded;
};
constexpr Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsBothWays) {
  for (const auto& v : kRfcVectors) {
    EXPECT_EQ(base64::encode(bytes_of(v.plain)), v.encoded);
    const auto decoded = base64::decode(v.encoded);
    ASSERT_TRUE(decoded) << v.encoded;
    EXPECT_EQ(*decoded, bytes_of(v.plain));
  }
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
  // A fixed seed keeps the bytes the same on each run. Lengths 0 to 199 reach every remainder
  // modulo 3 and both of the encoder's loops.
  std::mt19937 rng(7);
  for (std::size_t length = 0; length < 200; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(rng());
    const std::string text = base64::encode(bytes);
    ASSERT_EQ(text.size(), base64::encoded_length(length));
    const auto back = base64::decode(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, bytes);
  }
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i)
    all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(base64::decode(base64::encode(all)), all);
}

TEST(Base64, EncodesTheAlphabetInOrder) {
  std::vector<std::uint8_t> bytes;
  // Each step packs the sextets i to i+3 into three bytes, so values 0 to 63 appear in order and
  // the encoding spells the whole alphabet. For i = 0 the bytes are 0x00, 0x10 and 0x83.
  for (unsigned i = 0; i < 64; i += 4) {
    bytes.push_back(static_cast<std::uint8_t>(i << 2 | (i + 1) >> 4));
    bytes.push_back(static_cast<std::uint8_t>((i + 1) << 4 | (i + 2) >> 2));
    bytes.push_back(static_cast<std::uint8_t>((i + 2) << 6 | (i + 3)));
  }
  EXPECT_EQ(base64::encode(bytes),
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, RefusesAnythingButStrictPaddedStandardText) {
  // Each entry breaks one rule of the strict decoder. The last entry holds a NUL as its fourth
  // character, so it is built with an explicit length.
  constexpr std::string_view kRefused[] = {
      "Zm9v\nYmFy",  // line break
      "Zm9vYmFy\n",  // trailing line break
      "Zm9v YmFy",   // space
      " Zm9vYmFy",   // leading space
      "Zm9vYmF-",    // URL-safe alphabet
      "Zm9vYmF_",    //
      "Zm9vYg",      // missing padding
      "Zm9vYmE",     //
      "Zg=",         //
      "Zh==",        // unused low bits of the last character not zero
      "Zm9=",        //
      "Zm9vYR==",    //
      "Zg==Zm9v",    // '=' in the middle
      "Z===",        // too much padding
      "====",        //
      "Zm=v",        //
      "Zm9v=",       // length not a multiple of 4
      "Zm9vY",       //
      "Zm\xc3\xa9",  // non-ASCII
      std::string_view("Zm9\0", 4),
  };
  for (const auto text : kRefused) {
    EXPECT_FALSE(base64::decode(text)) << "accepted: " << text;
  }
}

TEST(Base64, EmptyTextDecodesToNoBytes) {
  const auto decoded = base64::decode("");
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->empty());
}

TEST(Base64, RefusesAStrayCharacterAtAnyPositionOfALongText) {
  // 300 bytes encode to exactly 400 characters with no padding. Every position is therefore a
  // full-group character, and any replacement must be refused.
  std::vector<std::uint8_t> bytes(300, 0x5a);
  const std::string valid = base64::encode(bytes);
  for (const char stray : {'\n', ' ', '-', '_', '=', '\0', '.', '\x80'}) {
    for (std::size_t i = 0; i < valid.size(); ++i) {
      std::string text = valid;
      text[i] = stray;
      EXPECT_FALSE(base64::decode(text)) << "position " << i << " char " << int(stray);
    }
  }
}

}  // namespace
