// PNG encoding and decoding of the clipboard core next to plain libpng. Encoding is compared with
// libpng at zlib level 1 with all five filters (adaptive filtering); decoding with libpng's
// simplified reader and with its row API, both into RGBA8. Every call gets fresh output buffers, as
// the clipboard does. Figures: bytes of RGBA per second, and the PNG size.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "native/clipboard-core/png_conversion.h"
#include "native/clipboard-core/tests/sample_images.h"

namespace {

using tolvan::ClipboardImage;
namespace samples = tolvan::samples;

const ClipboardImage& screenshot() {
  static const ClipboardImage image = samples::screenshot_like(4096, 4096);
  return image;
}

// Noise as large as fits in 16 MiB of PNG.
const ClipboardImage& noise() {
  static const ClipboardImage image = samples::noise(1920, 1080, 11);
  return image;
}

const ClipboardImage& image_of(const benchmark::State& state) {
  return state.range(0) == 0 ? screenshot() : noise();
}

void set_figures(benchmark::State& state, const ClipboardImage& image, std::size_t png_size) {
  state.SetLabel(state.range(0) == 0 ? "screenshot 4096x4096" : "noise 1920x1080");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.bytes.size()));
  state.counters["png_bytes"] = static_cast<double>(png_size);
}

void BM_EncodeOurs(benchmark::State& state) {
  const auto& image = image_of(state);
  std::size_t size = 0;
  for (auto _ : state) {
    auto png = tolvan::encode_rgba_to_png(image);
    if (!png) {
      state.SkipWithError(png.error().c_str());
      return;
    }
    size = png->size();
  }
  set_figures(state, image, size);
}

void BM_EncodeLibpngLevel1AllFilters(benchmark::State& state) {
  const auto& image = image_of(state);
  std::size_t size = 0;
  for (auto _ : state)
    size = samples::write_rgba_with_libpng(image, 1, PNG_ALL_FILTERS).size();
  set_figures(state, image, size);
}

// Decoding reads what another program wrote: libpng's default settings.
const std::vector<std::uint8_t>& file_of(const benchmark::State& state) {
  static const std::vector<std::uint8_t> files[] = {
      samples::write_rgba_with_libpng(screenshot(), 6, PNG_ALL_FILTERS),
      samples::write_rgba_with_libpng(noise(), 6, PNG_ALL_FILTERS),
  };
  return files[state.range(0)];
}

void BM_DecodeOurs(benchmark::State& state) {
  const auto& png = file_of(state);
  for (auto _ : state) {
    auto image = tolvan::decode_png_to_rgba(png);
    if (!image) {
      state.SkipWithError(image.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(image->bytes.data());
  }
  set_figures(state, image_of(state), png.size());
}

void BM_DecodePlainLibpng(benchmark::State& state) {
  const auto& png = file_of(state);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
      state.SkipWithError(image.message);
      return;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  set_figures(state, image_of(state), png.size());
}

// libpng's row API on these RGBA8 files, which need no transformation, into a fresh vector.
void BM_DecodeLibpngRows(benchmark::State& state) {
  const auto& png = file_of(state);
  struct Input {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
  };
  for (auto _ : state) {
    Input input{&png, 0};
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    png_set_read_fn(reader, &input, [](png_structp p, png_bytep out, png_size_t n) {
      auto* in = static_cast<Input*>(png_get_io_ptr(p));
      std::memcpy(out, in->bytes->data() + in->at, n);
      in->at += n;
    });
    png_read_info(reader, info);
    const std::size_t row_bytes = png_get_rowbytes(reader, info);
    const std::size_t height = png_get_image_height(reader, info);
    std::vector<std::uint8_t> rgba(row_bytes * height);
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y)
      rows[y] = rgba.data() + y * row_bytes;
    png_read_image(reader, rows.data());
    png_destroy_read_struct(&reader, &info, nullptr);
    benchmark::DoNotOptimize(rgba.data());
  }
  set_figures(state, image_of(state), png.size());
}

BENCHMARK(BM_EncodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeLibpngLevel1AllFilters)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DecodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePlainLibpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeLibpngRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
