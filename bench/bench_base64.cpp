// Base64 of 16 MiB: ours (strict decoding) next to OpenSSL's EVP_EncodeBlock / EVP_DecodeBlock,
// both writing into buffers allocated and touched once. Figures in bytes of binary data per second.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "framework/encoding/base64.h"

namespace {

namespace base64 = fw::encoding::base64;

constexpr std::size_t kBytes = 16 * 1024 * 1024;

// Sixteen MiB of pseudo-random bytes, built on first use from a fixed seed, so every run and build
// encodes the same input; each byte is the low eight bits of one generator draw.
const std::vector<std::uint8_t>& binary() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(kBytes);
    std::mt19937_64 rng(1);
    for (auto& x : b)
      x = static_cast<std::uint8_t>(rng());
    return b;
  }();
  return bytes;
}

// Our own encoding of binary(), built once; both decoders read this same text, so the OpenSSL
// decode figure also relies on our encoder's output.
const std::string& text() {
  static const std::string t = base64::encode(binary());
  return t;
}

void set_figures(benchmark::State& state) {
  // Counts binary bytes, not Base64 characters, for encoding and decoding alike, so the four rates
  // compare on one scale.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_EncodeOurs(benchmark::State& state) {
  std::string out(base64::encoded_length(kBytes), '\0');
  for (auto _ : state) {
    base64::encode_into(binary(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  set_figures(state);
}

void BM_EncodeEvp(benchmark::State& state) {
  // One byte more than the text, because EVP_EncodeBlock ends its output with a NUL.
  std::string out(base64::encoded_length(kBytes) + 1, '\0');
  for (auto _ : state) {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), binary().data(),
                    static_cast<int>(kBytes));
    benchmark::DoNotOptimize(out.data());
  }
  set_figures(state);
}

void BM_DecodeOurs(benchmark::State& state) {
  std::vector<std::uint8_t> out(kBytes + 3);
  for (auto _ : state) {
    auto n = base64::decode_into(text(), out.data());
    if (!n)
      state.SkipWithError("refused");
    benchmark::DoNotOptimize(n);
  }
  set_figures(state);
}

void BM_DecodeEvp(benchmark::State& state) {
  // EVP_DecodeBlock writes three bytes per four characters, padding included: the 22,369,624
  // characters of 16 MiB give 16,777,218 bytes, two past kBytes.
  std::vector<std::uint8_t> out(kBytes + 3);
  for (auto _ : state) {
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text().data()),
                            static_cast<int>(text().size()));
    // EVP_DecodeBlock returns -1 for input it cannot decode.
    if (n < 0)
      state.SkipWithError("refused");
    benchmark::DoNotOptimize(n);
  }
  set_figures(state);
}

// The allocating forms, as the clipboard commands use them (a fresh buffer per call).
void BM_EncodeOursAllocating(benchmark::State& state) {
  // A new output buffer is allocated on every iteration, so this figure includes allocation,
  // unlike BM_EncodeOurs.
  for (auto _ : state)
    benchmark::DoNotOptimize(base64::encode(binary()));
  set_figures(state);
}

void BM_DecodeOursAllocating(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(base64::decode(text()));
  set_figures(state);
}

BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeEvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOursAllocating)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOursAllocating)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
