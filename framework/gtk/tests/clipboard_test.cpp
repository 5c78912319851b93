// The GTK system clipboard against other programs on a real X display.
#include <gtk/gtk.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/clipboard_facility.h"
#include "framework/gtk/clipboard_gtk.h"
#include "framework/gtk/tests/clipboard_peers.h"

namespace {

using fw::app::ClipboardErrorKind;
using fw::app::ClipboardImage;
namespace peers = fw::gtk::testing;

// A test pattern with every kind of alpha.
ClipboardImage pattern(std::size_t width, std::size_t height, bool opaque) {
  ClipboardImage image{width, height, {}};
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      image.bytes.insert(image.bytes.end(),
                         {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                          static_cast<std::uint8_t>(x * y),
                          static_cast<std::uint8_t>(opaque ? 255 : (x + y) * 13)});
    }
  }
  return image;
}

// A PNG file of `image` as gdk-pixbuf writes it, RGB when `with_alpha` is false.
std::string png_file(const std::string& name, const ClipboardImage& image, bool with_alpha) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, with_alpha, 8,
                                     static_cast<int>(image.width), static_cast<int>(image.height));
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int channels = with_alpha ? 4 : 3;
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      std::copy_n(&image.bytes[(y * image.width + x) * 4], channels,
                  pixels + y * stride + x * channels);
    }
  }
  gchar* data = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, "png", nullptr, nullptr));
  const std::string path = peers::temp_file(name, std::string_view(data, size));
  g_free(data);
  g_object_unref(pixbuf);
  return path;
}

// The RGBA pixels of PNG bytes, read with gdk-pixbuf.
ClipboardImage pixels_of_png(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  EXPECT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                      png.size(), nullptr));
  EXPECT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ClipboardImage image{};
  if (pixbuf && gdk_pixbuf_get_has_alpha(pixbuf)) {
    image.width = static_cast<std::size_t>(gdk_pixbuf_get_width(pixbuf));
    image.height = static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf));
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (std::size_t y = 0; y < image.height; ++y) {
      image.bytes.insert(image.bytes.end(), pixels + y * stride,
                         pixels + y * stride + image.width * 4);
    }
  }
  g_object_unref(loader);
  return image;
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(value >> shift));
}

void append_chunk(std::string& png, std::string_view type, std::string_view data) {
  put_u32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.append(type).append(data);
  put_u32(png, static_cast<std::uint32_t>(crc32(
                   0, reinterpret_cast<const Bytef*>(png.data() + start), png.size() - start)));
}

// The zlib stream of `size` zero bytes, made without compressing all of them: once the window
// holds only zeros, every further MiB of zeros compresses to the same bytes, which are repeated.
std::string zlib_of_zeros(std::size_t size) {
  constexpr std::size_t piece = 1 << 20;
  const std::vector<Bytef> zeros(piece, 0);
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  auto compress = [&](std::size_t length, int flush) {
    std::string out(piece, '\0');
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(length);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string stream = compress(piece, Z_SYNC_FLUSH);
  const std::string repeated = compress(piece, Z_SYNC_FLUSH);
  EXPECT_EQ(compress(piece, Z_SYNC_FLUSH), repeated);
  for (std::size_t i = 0; i < (size - piece) / piece; ++i)
    stream += repeated;
  stream += compress((size - piece) % piece, Z_FINISH);
  deflateEnd(&z);
  // The checksum of the whole: Adler-32 of zeros is 1 in the low half, the count in the high one.
  stream.resize(stream.size() - 4);
  put_u32(stream, static_cast<std::uint32_t>((size % 65521) << 16 | 1));
  return stream;
}

// A PNG file of width x height transparent black pixels (all of its rows are zero bytes).
std::string blank_png(std::uint32_t width, std::uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  append_chunk(png, "IHDR", header);
  append_chunk(png, "IDAT", zlib_of_zeros(std::size_t{height} * (std::size_t{width} * 4 + 1)));
  append_chunk(png, "IEND", "");
  return png;
}

// The peak of this process's resident memory, in bytes.
std::size_t peak_memory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:"))
      return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// A size check that takes every image.
const fw::app::ImageSizeCheck any_size = [](std::size_t, std::size_t) { return fw::success(); };

class SystemClipboard : public ::testing::Test {
 protected:
  void SetUp() override { peers::empty_clipboard(); }

  std::unique_ptr<fw::app::ClipboardFacility> clipboard = fw::gtk::make_gtk_clipboard();
};

TEST_F(SystemClipboard, EmptyClipboardHasNeitherImageNorText) {
  const auto image = clipboard->get_image(any_size);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().kind, ClipboardErrorKind::kContentNotAvailable);
  const auto text = clipboard->get_text();
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, ClipboardErrorKind::kContentNotAvailable);
}

TEST_F(SystemClipboard, TextOfAnotherProgramArrivesByteForByte) {
  const std::string texts[] = {
      "h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
      "lines\nand\r\ntabs\t and trailing space ",
      std::string(1 << 20, 'x') + "\xc3\xa9",  // large enough for an incremental transfer
  };
  for (const auto& text : texts) {
    const auto owner = peers::ClipboardOwner::xclip(peers::temp_file("text", text), "UTF8_STRING");
    const auto got = clipboard->get_text();
    ASSERT_TRUE(got) << got.error().display_text();
    EXPECT_TRUE(got.value() == text) << text.substr(0, 40);
    const auto image = clipboard->get_image(any_size);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().kind, ClipboardErrorKind::kContentNotAvailable);
  }
}

TEST_F(SystemClipboard, ImageOfAnotherProgramArrivesAsTightRgba) {
  struct Case {
    std::size_t width, height;
    bool with_alpha;
  };
  // An RGB image 3 pixels wide has padded rows (rowstride 12 for 9 bytes) and no alpha.
  for (const Case c : {Case{37, 23, true}, Case{3, 5, false}, Case{1, 1, true}}) {
    const auto expected = pattern(c.width, c.height, !c.with_alpha);
    const auto owner =
        peers::ClipboardOwner::xclip(png_file("image.png", expected, c.with_alpha), "image/png");
    const auto got = clipboard->get_image(any_size);
    ASSERT_TRUE(got) << got.error().display_text();
    EXPECT_EQ(got.value().width, c.width);
    EXPECT_EQ(got.value().height, c.height);
    EXPECT_TRUE(got.value().bytes == expected.bytes) << c.width << " x " << c.height;
    const auto text = clipboard->get_text();
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, ClipboardErrorKind::kContentNotAvailable);
  }
}

TEST_F(SystemClipboard, ImageRefusedByItsSizeCostsNothingNearItsPixels) {
  const std::string limit = "no larger than 8192";
  const fw::app::ImageSizeCheck at_most_8192 = [&](std::size_t width, std::size_t height) {
    return width <= 8192 && height <= 8192 ? fw::success() : fw::Result<void>(fw::fail(limit));
  };
  {
    // 20000 x 20000 RGBA is 1.6 GB of pixels; the file is 1.6 MB.
    const auto owner = peers::ClipboardOwner::xclip(
        peers::temp_file("huge.png", blank_png(20000, 20000)), "image/png");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const std::size_t before = peak_memory();
    const auto image = clipboard->get_image(at_most_8192);
    const std::size_t grown = peak_memory() - before;
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().kind, ClipboardErrorKind::kImageRefused);
    EXPECT_EQ(image.error().display_text(), limit);
    EXPECT_LT(grown, std::size_t{64} << 20);
  }
  peers::empty_clipboard();

  // The same check takes an image within it.
  const auto small = pattern(8, 8, false);
  const auto small_owner =
      peers::ClipboardOwner::xclip(png_file("small.png", small, true), "image/png");
  const auto taken = clipboard->get_image(at_most_8192);
  ASSERT_TRUE(taken) << taken.error().display_text();
  EXPECT_TRUE(taken.value().bytes == small.bytes);
}

TEST_F(SystemClipboard, OwnerOfferingImageAndTextGivesBoth) {
  const auto expected = pattern(16, 9, false);
  const auto owner = peers::ClipboardOwner::image_and_text(png_file("both.png", expected, true),
                                                           peers::temp_file("both.txt", "both"));
  const auto image = clipboard->get_image(any_size);
  ASSERT_TRUE(image) << image.error().display_text();
  EXPECT_TRUE(image.value().bytes == expected.bytes);
  const auto text = clipboard->get_text();
  ASSERT_TRUE(text) << text.error().display_text();
  EXPECT_EQ(text.value(), "both");
}

TEST_F(SystemClipboard, TextSetHereIsServedToOtherProgramsAndReplaced) {
  const std::string first = "first \xe2\x82\xac";
  ASSERT_TRUE(clipboard->set_text(first));
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), first);
  const std::string second = "second \xf0\x9f\x98\x80\nline";
  ASSERT_TRUE(clipboard->set_text(second));
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), second);
  EXPECT_EQ(clipboard->get_text().value(), second);
  EXPECT_FALSE(peers::xclip_output("image/png"));
}

TEST_F(SystemClipboard, LineEndsOfTextSetHereSurviveTheRoundTrip) {
  const std::string text = "a\r\nb\rc\n";
  ASSERT_TRUE(clipboard->set_text(text));
  EXPECT_EQ(clipboard->get_text().value(), text);
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), text);
}

TEST_F(SystemClipboard, ImageSetHereIsServedAsPng) {
  const auto image = pattern(37, 23, false);
  ASSERT_TRUE(clipboard->set_image(image));
  const auto png = peers::xclip_output("image/png");
  ASSERT_TRUE(png);
  const auto served = pixels_of_png(*png);
  EXPECT_EQ(served.width, 37u);
  EXPECT_TRUE(served.bytes == image.bytes);
  const auto again = clipboard->get_image(any_size);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again.value().bytes == image.bytes);
  // Setting text replaces the image.
  ASSERT_TRUE(clipboard->set_text("now text"));
  EXPECT_FALSE(peers::xclip_output("image/png"));
}

TEST_F(SystemClipboard, RefusesImagesThatAreNotConsistent) {
  const ClipboardImage cases[] = {{0, 1, {}}, {2, 2, std::vector<std::uint8_t>(15)}};
  for (const auto& image : cases) {
    const auto set = clipboard->set_image(image);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().kind, ClipboardErrorKind::kConversionFailure);
  }
}

TEST_F(SystemClipboard, OwnerThatStopsAnsweringGivesOccupiedWhileTheLoopTurns) {
  const auto owner =
      peers::ClipboardOwner::xclip(peers::temp_file("stuck", "stuck"), "UTF8_STRING");
  owner->pause();
  const int ticks_before = peers::event_loop_ticks();
  const auto text = clipboard->get_text();
  const int ticks_during = peers::event_loop_ticks() - ticks_before;
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, ClipboardErrorKind::kClipboardOccupied);
  EXPECT_GT(ticks_during, 20) << "the event loop stood still";
  owner->resume();
  const auto later = clipboard->get_text();
  ASSERT_TRUE(later) << later.error().display_text();
  EXPECT_EQ(later.value(), "stuck");
}

}  // namespace

int main(int argc, char** argv) {
  return fw::gtk::testing::run_tests_beside_event_loop(argc, argv);
}
