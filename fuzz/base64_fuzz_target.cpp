// libFuzzer target for strict Base64 decoding, checked against OpenSSL's decoder: what the strict
// decoder takes, OpenSSL decodes to the same bytes, and it is exactly the encoding of those
// bytes; the encoder agrees with OpenSSL's on the input taken as bytes.

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/encoding/base64.h"

namespace base64 = fw::encoding::base64;

namespace {

// OpenSSL's decoding of padded Base64, without the zero bytes it gives for the padding.
std::vector<std::uint8_t> openssl_decode(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  const int length =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0)
    std::abort();  // OpenSSL refuses what the strict decoder took
  std::size_t padding = 0;
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
    ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

std::string openssl_encode(std::span<const std::uint8_t> bytes) {
  std::string out(base64::encoded_length(bytes.size()) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto decoded = base64::decode(text)) {
    if (base64::encode(*decoded) != text || openssl_decode(text) != *decoded)
      std::abort();
    std::vector<std::uint8_t> into(text.size() / 4 * 3);
    const auto written = base64::decode_into(text, into.data());
    if (!written || *written != decoded->size() ||
        !std::equal(decoded->begin(), decoded->end(), into.begin())) {
      std::abort();
    }
  } else if (base64::decode_into(text, std::vector<std::uint8_t>(text.size() / 4 * 3 + 1).data())) {
    std::abort();
  }
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string encoded = base64::encode(bytes);
  if (encoded != openssl_encode(bytes))
    std::abort();
  const auto back = base64::decode(encoded);
  if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()))
    std::abort();
  return 0;
}
