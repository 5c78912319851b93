/*
 * Decodes a Brotli stream into a growing buffer, calling the streaming decoder repeatedly and
 * doubling the output whenever it asks for more room. The decoder instance is freed by its deleter
 * on every return.
 */
#include "framework/assets/brotli_stream.h"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace fw::assets {

namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) {
    return std::nullopt;
  }
  // Text assets come out about twice the size of their stream; grow by doubling past that.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stream.size() * 2, 256));
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder advances next_out and shrinks available_out, so the written count is recomputed
    // from the room left. A 100-byte stream starts with max(200, 256) = 256 bytes, then grows to
    // 512, 1024 and so on.
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends too early
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace fw::assets
