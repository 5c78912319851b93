// PNG decoding: our decoder next to libpng's simplified reader (png_image_*) and its row API, on
// the same files, all into 8-bit RGBA. Every output lands in memory already touched: libpng
// writes into a buffer made once, and the allocator is kept from handing large blocks back to
// the kernel, so that our decoder's fresh vector reuses the pages of the previous round. Each
// round runs the three readers back to back (their order rotating), five rounds; the figures are
// the medians of wall and processor time, and the ratios libpng's median over ours. Encoding of the
// same images is measured the same way against libpng at zlib level 1 with adaptive filtering.
#include <malloc.h>
#include <png.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/image/png_decode.h"
#include "framework/image/tests/libpng_reference.h"
#include "native/clipboard-core/png_conversion.h"
#include "native/clipboard-core/tests/sample_images.h"

namespace {

using tolvan::ClipboardImage;
namespace samples = tolvan::samples;

constexpr int kRounds = 5;

double load_average() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall time and this thread's processor time (page faults included) of one run. On a machine
// shared with other work the processor time is the steadier figure.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing time_of(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = thread_cpu_seconds();
  if (!run()) {
    std::fprintf(stderr, "a reader failed\n");
    std::exit(1);
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          thread_cpu_seconds() - cpu_start};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Contender {
  std::string name;
  std::function<bool()> run;
};

// Runs the contenders in interleaved rounds and prints each one's median and its ratio to the
// first (the anchor's median time over the contender's: above 1, the contender is slower).
void compare(const std::string& title, const std::vector<Contender>& contenders) {
  std::vector<std::vector<double>> wall(contenders.size()), cpu(contenders.size());
  for (const auto& c : contenders)
    (void)c.run();  // warm: caches, and the pages of every buffer
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const std::size_t i = (k + round) % contenders.size();
      const Timing t = time_of(contenders[i].run);
      wall[i].push_back(t.wall);
      cpu[i].push_back(t.cpu);
    }
  }
  std::printf("%s (load average %.2f)\n", title.c_str(), load_average());
  const double our_wall = median(wall[0]), our_cpu = median(cpu[0]);
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    const double w = median(wall[i]), c = median(cpu[i]);
    std::printf("  %-28s wall %8.2f ms (%5.2f x ours)   cpu %8.2f ms (%5.2f x ours)\n",
                contenders[i].name.c_str(), w * 1e3, w / our_wall, c * 1e3, c / our_cpu);
  }
}

bool decode_with_simplified_libpng(const std::vector<std::uint8_t>& png,
                                   std::vector<std::uint8_t>& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return false;
  image.format = PNG_FORMAT_RGBA;
  if (PNG_IMAGE_SIZE(image) != out.size()) {
    png_image_free(&image);
    return false;
  }
  return png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
}

void compare_decoding(const std::string& title, const std::vector<std::uint8_t>& png,
                      const ClipboardImage& image) {
  const auto any_size = [](std::size_t, std::size_t) { return fw::success(); };
  std::vector<std::uint8_t> out(image.bytes.size(), 1);
  const auto decoded = fw::image::decode_png(png, any_size);
  if (!decoded || decoded->bytes != image.bytes || !decode_with_simplified_libpng(png, out) ||
      out != image.bytes || !fw::image::reference::read_with_libpng_into(png, out) ||
      out != image.bytes) {
    std::fprintf(stderr, "%s: a reader gives other pixels\n", title.c_str());
    std::exit(1);
  }
  compare(
      "decode " + title + ", " + std::to_string(png.size()) + " bytes of PNG",
      {
          {"ours (fw::image::decode_png)",
           [&] {
             const auto image = fw::image::decode_png(png, any_size);
             return image.ok() && image->bytes.data() != nullptr;
           }},
          {"libpng png_image_*", [&] { return decode_with_simplified_libpng(png, out); }},
          {"libpng row API", [&] { return fw::image::reference::read_with_libpng_into(png, out); }},
      });
}

void compare_encoding(const std::string& title, const ClipboardImage& image) {
  compare("encode " + title,
          {
              {"ours (encode_rgba_to_png)", [&] { return tolvan::encode_rgba_to_png(image).ok(); }},
              {"libpng level 1 all filters",
               [&] { return !samples::write_rgba_with_libpng(image, 1, PNG_ALL_FILTERS).empty(); }},
          });
}

}  // namespace

int main() {
  // Freed large blocks stay with the allocator for the next round.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::printf("load average at start %.2f\n", load_average());
  const ClipboardImage screenshot = samples::screenshot_like(4096, 4096);
  const ClipboardImage noise = samples::noise(1920, 1080, 11);
  const auto ours = tolvan::encode_rgba_to_png(screenshot);
  if (!ours)
    return 1;
  // Another program's file (libpng defaults), and one the clipboard itself writes.
  compare_decoding("screenshot 4096x4096 by libpng level 6",
                   samples::write_rgba_with_libpng(screenshot, 6, PNG_ALL_FILTERS), screenshot);
  compare_decoding("screenshot 4096x4096 by our encoder", *ours, screenshot);
  compare_decoding("noise 1920x1080 by libpng level 6",
                   samples::write_rgba_with_libpng(noise, 6, PNG_ALL_FILTERS), noise);
  compare_encoding("screenshot 4096x4096", screenshot);
  compare_encoding("noise 1920x1080", noise);
  std::printf("load average at end %.2f\n", load_average());
  return 0;
}
