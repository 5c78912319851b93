// The GTK system clipboard against other programs on a real X display.
#include <gtk/gtk.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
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
  // Per pixel, R = 7x, G = 11y, B = xy and A = 13(x + y), each cut to 8 bits. For example x = 1, y
  // = 2 gives 7, 22, 2, 39.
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
  // With with_alpha false only the first three bytes of each RGBA pixel are copied. Such a file
  // reads back as the pattern only if its alpha was 255, so callers pass an opaque pattern.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, with_alpha, 8,
                                     static_cast<int>(image.width), static_cast<int>(image.height));
  // Rows can be padded past width times channels, so each row starts at y * stride, not at y *
  // width * channels.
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

// Pixels of no pattern at all, so that their PNG stays about as large as they are.
ClipboardImage noise(std::size_t width, std::size_t height) {
  ClipboardImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
  // A fixed seed gives the same pixels on every call. Images built separately, such as the
  // expected one and the one in the file, therefore match.
  std::uint32_t state = 12345;
  for (auto& byte : image.bytes) {
    state = state * 1664525 + 1013904223;
    // Keeps the top byte of the 32-bit state.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>(value >> (8 * i)));
}

// A BMP file of the opaque `image`: 24 bits per pixel, rows bottom-up, each padded to 4 bytes.
std::string bmp_file(const ClipboardImage& image) {
  // Rounds each row up to a multiple of 4. A width of 3 gives 9 bytes rounded to 12, and a width
  // of 64 gives 192, with no padding.
  const std::size_t stride = (image.width * 3 + 3) / 4 * 4;
  const auto pixel_bytes = static_cast<std::uint32_t>(stride * image.height);
  std::string bmp = "BM";
  // The pixel data begins after the 14-byte file header and the 40-byte info header, at 54.
  put_le(bmp, 54 + pixel_bytes, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 54, 4);
  put_le(bmp, 40, 4);
  put_le(bmp, static_cast<std::uint32_t>(image.width), 4);
  // A positive height marks bottom-up rows, which the loop below writes from the last image row to
  // the first.
  put_le(bmp, static_cast<std::uint32_t>(image.height), 4);
  put_le(bmp, 1, 2);
  put_le(bmp, 24, 2);
  for (int field = 0; field < 6; ++field)  // no compression, sizes and palette left open
    put_le(bmp, 0, 4);
  for (std::size_t row = image.height; row-- > 0;) {
    const std::size_t start = bmp.size();
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::uint8_t* rgba = &image.bytes[(row * image.width + x) * 4];
      // Written in blue, green, red order; the alpha byte is dropped.
      bmp.push_back(static_cast<char>(rgba[2]));
      bmp.push_back(static_cast<char>(rgba[1]));
      bmp.push_back(static_cast<char>(rgba[0]));
    }
    bmp.resize(start + stride, '\0');
  }
  return bmp;
}

// A small drawing that any SVG renderer would be glad to blow up to a huge bitmap.
const std::string kHugeSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000">)svg"
    R"svg(<filter id="b"><feGaussianBlur stdDeviation="90"/></filter>)svg"
    R"svg(<rect width="30000" height="30000" fill="#38c" filter="url(#b)"/></svg>)svg";

// The RGBA pixels of PNG bytes, read with gdk-pixbuf.
ClipboardImage pixels_of_png(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  EXPECT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                      png.size(), nullptr));
  EXPECT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ClipboardImage image{};
  // Only an image with an alpha channel is filled in. Anything else comes back 0 x 0 with no
  // bytes, and its comparisons fail.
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
  // The length is big-endian and counts only the data. The CRC covers the type and the data but
  // not the length.
  put_u32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.append(type).append(data);
  put_u32(png, static_cast<std::uint32_t>(crc32(
                   0, reinterpret_cast<const Bytef*>(png.data() + start), png.size() - start)));
}

// The zlib stream of `size` zero bytes, made without compressing all of them: once the window
// holds only zeros, every further MiB of zeros compresses to the same bytes, which are repeated.
std::string zlib_of_zeros(std::size_t size) {
  // Expects `size` to be at least one piece, because the loop and the remainder subtract it.
  constexpr std::size_t piece = 1 << 20;
  const std::vector<Bytef> zeros(piece, 0);
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  // Each call feeds `length` zeros and keeps what deflate writes into a piece-sized buffer.
  // Z_SYNC_FLUSH ends each output on a byte boundary, so outputs can be joined.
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
  // The second and third pieces are compressed only to get and confirm the repeating bytes, and
  // are not appended.
  const std::string repeated = compress(piece, Z_SYNC_FLUSH);
  EXPECT_EQ(compress(piece, Z_SYNC_FLUSH), repeated);
  // For size = 5 MiB + 10 this appends `repeated` 4 times, then the final 10 bytes: 1 + 4 MiB + 10
  // zeros in all.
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
  // Each row is one filter byte followed by width * 4 bytes. 20000 x 20000 gives 20000 * 80001 =
  // 1,600,020,000 zero bytes. The widening to size_t comes before the product is taken.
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
  // Each test starts with no owner of CLIPBOARD, so no test reads what an earlier one left.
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
    // Each owner is destroyed at the end of its iteration, ending xclip before the next text is
    // offered.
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
    // Images without alpha use the opaque pattern, because the file drops alpha and the read gives
    // it back as 255.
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
    // The same string is the refusal's message, which the display_text check below compares
    // against.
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
    // About 25 times less than the 1.6 GB the pixels would need, so the size must be refused
    // before they are decoded.
    EXPECT_LT(grown, std::size_t{64} << 20);
  }
  // The first owner is gone with its block. Emptying waits until X reports no owner before the
  // next one starts.
  peers::empty_clipboard();

  // The same check takes an image within it.
  const auto small = pattern(8, 8, false);
  const auto small_owner =
      peers::ClipboardOwner::xclip(png_file("small.png", small, true), "image/png");
  const auto taken = clipboard->get_image(at_most_8192);
  ASSERT_TRUE(taken) << taken.error().display_text();
  EXPECT_TRUE(taken.value().bytes == small.bytes);
}

TEST_F(SystemClipboard, OnlyPngAndBmpFilesOfferedAsSuchAreImages) {
  const std::string png = read_file(png_file("real.png", pattern(9, 9, false), true));
  const ClipboardImage opaque = pattern(9, 9, true);
  struct Case {
    std::string contents;
    std::string target;
  };
  const Case cases[] = {
      {kHugeSvg, "image/svg+xml"},
      {kHugeSvg, "image/png"},
      {"/* XPM */ static char* x[] = {\"30000 30000 1 1\", \"a c #ff0000\"};", "image/x-xpixmap"},
      {png, "image/gif"},  // a real PNG, but not offered as one
      {bmp_file(opaque), "image/png"},
      {png, "image/bmp"},
  };
  // Every case pairs a target with contents that are not that format. None must become an image,
  // and nothing large may be rendered, as the 16 MiB bound on the peak checks.
  for (const Case& c : cases) {
    const auto owner =
        peers::ClipboardOwner::xclip(peers::temp_file("offer", c.contents), c.target);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = peak_memory();
    const auto image = clipboard->get_image(any_size);
    EXPECT_LT(peak_memory() - before, std::size_t{16} << 20) << c.target;
    ASSERT_FALSE(image) << c.target;
    EXPECT_EQ(image.error().kind, ClipboardErrorKind::kContentNotAvailable) << c.target;
  }
}

TEST_F(SystemClipboard, PngIsPreferredToBmpWhateverTheOrderOfTheOffer) {
  const auto expected = pattern(21, 13, false);
  // The same PNG bytes under both names: the BMP decoder would take them for no image.
  const auto owner = peers::ClipboardOwner::incremental(
      png_file("png-for-both.png", expected, true), {"image/bmp", "image/png"}, 1 << 20,
      std::chrono::milliseconds(0));
  const auto got = clipboard->get_image(any_size);
  ASSERT_TRUE(got) << got.error().display_text();
  EXPECT_TRUE(got.value().bytes == expected.bytes);
}

TEST_F(SystemClipboard, BitmapOfAnotherProgramArrivesExactly) {
  struct Case {
    std::size_t width, height;
    std::string target;
  };
  // 3 pixels of 3 bytes leave each row 3 bytes of padding.
  for (const Case& c :
       {Case{3, 5, "image/bmp"}, Case{61, 17, "image/x-MS-bmp"}, Case{64, 2, "image/x-bmp"}}) {
    const auto expected = pattern(c.width, c.height, true);
    const auto owner =
        peers::ClipboardOwner::xclip(peers::temp_file("image.bmp", bmp_file(expected)), c.target);
    const auto got = clipboard->get_image(any_size);
    ASSERT_TRUE(got) << c.target << ": " << got.error().display_text();
    EXPECT_EQ(got.value().width, c.width);
    EXPECT_EQ(got.value().height, c.height);
    EXPECT_TRUE(got.value().bytes == expected.bytes) << c.target;
  }
}

TEST_F(SystemClipboard, ImageCutShortIsNoImage) {
  // Noise keeps the PNG large, so half of it still spans several 64 KiB chunks of the incremental
  // owner.
  const std::string png = read_file(png_file("noise.png", noise(300, 300), true));
  const std::string half = png.substr(0, png.size() / 2);
  const auto xclip = [&] {
    return peers::ClipboardOwner::xclip(peers::temp_file("half.png", half), "image/png");
  };
  const auto incremental = [&] {
    return peers::ClipboardOwner::incremental(peers::temp_file("whole.png", png), {"image/png"},
                                              64 << 10, std::chrono::milliseconds(0),
                                              "end-after:" + std::to_string(png.size() / 2));
  };
  // Wrapping in std::function gives both lambdas one type, so they fit in one list. Each owner
  // ends with its iteration.
  for (const auto& start_owner : {std::function(xclip), std::function(incremental)}) {
    const auto owner = start_owner();
    const auto image = clipboard->get_image(any_size);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().kind, ClipboardErrorKind::kContentNotAvailable);
  }
}

TEST_F(SystemClipboard, LargeImageReadAgainAndAgainArrivesExactly) {
  const auto expected = noise(800, 800);
  const std::string path = png_file("large.png", expected, true);
  // 800 x 800 noise is 2.56 MB of pixels and does not compress much.
  ASSERT_GT(read_file(path).size(), std::size_t{1} << 20);  // sent incrementally by both owners
  const auto xclip = [&] { return peers::ClipboardOwner::xclip(path, "image/png"); };
  const auto incremental = [&] {
    return peers::ClipboardOwner::incremental(path, {"image/png"}, 256 << 10,
                                              std::chrono::milliseconds(0));
  };
  for (const auto& start_owner : {std::function(xclip), std::function(incremental)}) {
    const auto owner = start_owner();
    // Five reads from the same owner check that one read leaves nothing behind that spoils the
    // next.
    for (int read = 0; read < 5; ++read) {
      const auto got = clipboard->get_image(any_size);
      ASSERT_TRUE(got) << "read " << read << ": " << got.error().display_text();
      EXPECT_TRUE(got.value().bytes == expected.bytes) << "read " << read;
    }
  }
}

TEST_F(SystemClipboard, TransferLargerThanAnyImageTakenIsNoImage) {
  // Its owner may announce any size, or none: the read stops where no image could reach.
  const std::string too_large(std::size_t{40} << 20, '\x89');
  const auto owner =
      peers::ClipboardOwner::xclip(peers::temp_file("too-large.png", too_large), "image/png");
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::size_t before = peak_memory();
  const auto image = clipboard->get_image(any_size);
  // Under 24 MiB of growth for a 40 MiB offer: the read must stop before taking it all in.
  EXPECT_LT(peak_memory() - before, std::size_t{24} << 20);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().kind, ClipboardErrorKind::kContentNotAvailable);
}

TEST_F(SystemClipboard, SlowOwnerThatKeepsSendingIsWaitedFor) {
  const auto expected = noise(150, 150);
  const std::string path = png_file("slow.png", expected, true);
  // Two chunks and the closing empty one, 1.5 s apart: 4.5 s in all.
  const std::size_t chunk = read_file(path).size() / 2 + 1;
  const auto owner = peers::ClipboardOwner::incremental(path, {"image/png"}, chunk,
                                                        std::chrono::milliseconds(1500));
  const auto got = clipboard->get_image(any_size);
  ASSERT_TRUE(got) << got.error().display_text();
  EXPECT_TRUE(got.value().bytes == expected.bytes);
}

TEST_F(SystemClipboard, OwnerSilentMidTransferFailsAndTheNextReadWorks) {
  const auto expected = noise(300, 300);
  const auto owner = peers::ClipboardOwner::incremental(
      png_file("stalls.png", expected, true), {"image/png"}, 64 << 10, std::chrono::milliseconds(0),
      "silent-after:" + std::to_string(64 << 10));
  const int ticks_before = peers::event_loop_ticks();
  const auto stalled = clipboard->get_image(any_size);
  // More than 20 ticks of the 10 ms timer, about 200 ms, show the loop went on turning while the
  // read waited.
  EXPECT_GT(peers::event_loop_ticks() - ticks_before, 20) << "the event loop stood still";
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error().kind, ClipboardErrorKind::kClipboardOccupied);
  // The owner serves its later transfers whole.
  const auto later = clipboard->get_image(any_size);
  ASSERT_TRUE(later) << later.error().display_text();
  EXPECT_TRUE(later.value().bytes == expected.bytes);
}

TEST_F(SystemClipboard, OwnerThatStopsAnsweringAnImageReadLivesOnToServeTheNext) {
  const auto expected = pattern(12, 7, false);
  const auto owner =
      peers::ClipboardOwner::xclip(png_file("held.png", expected, true), "image/png");
  // SIGSTOP: xclip holds the selection but answers nothing.
  owner->pause();
  const auto held = clipboard->get_image(any_size);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().kind, ClipboardErrorKind::kClipboardOccupied);
  // Once it goes on, it answers the given-up request too: to a window that still exists.
  owner->resume();
  const auto later = clipboard->get_image(any_size);
  ASSERT_TRUE(later) << later.error().display_text();
  EXPECT_TRUE(later.value().bytes == expected.bytes);
}

TEST_F(SystemClipboard, OwnerOfferingImageAndTextGivesBoth) {
  const auto expected = pattern(16, 9, false);
  // This owner offers image targets and text targets in one claim, so both reads go to the same
  // process.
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
  // xclip reads from another process, so the text is served through X, not only kept in this
  // process.
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), first);
  const std::string second = "second \xf0\x9f\x98\x80\nline";
  ASSERT_TRUE(clipboard->set_text(second));
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), second);
  EXPECT_EQ(clipboard->get_text().value(), second);
  // After set_text, no image/png is offered, so xclip fails and gives nothing.
  EXPECT_FALSE(peers::xclip_output("image/png"));
}

TEST_F(SystemClipboard, LineEndsOfTextSetHereSurviveTheRoundTrip) {
  // Carriage returns alone, CR LF pairs and a lone LF must all come back unchanged.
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
  // The served PNG must keep alpha, since pixels_of_png reads nothing otherwise.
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

TEST_F(SystemClipboard, LargeImageSetHereIsReadBackExactly) {
  // Its PNG is several MiB: GTK serves it to our own read incrementally.
  const auto image = noise(1200, 1200);
  ASSERT_TRUE(clipboard->set_image(image));
  // Two reads check that serving one large incremental transfer leaves the owner able to serve
  // another.
  for (int read = 0; read < 2; ++read) {
    const auto again = clipboard->get_image(any_size);
    ASSERT_TRUE(again) << again.error().display_text();
    EXPECT_TRUE(again.value().bytes == image.bytes) << "read " << read;
  }
}

TEST_F(SystemClipboard, RefusesImagesThatAreNotConsistent) {
  // A width of zero, and 15 bytes where 2 x 2 RGBA needs 16.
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
  // Taken right after the call, before the assertions, so the count covers only the blocked read.
  const int ticks_during = peers::event_loop_ticks() - ticks_before;
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, ClipboardErrorKind::kClipboardOccupied);
  EXPECT_GT(ticks_during, 20) << "the event loop stood still";
  // The resumed xclip answers again, so the failed read left neither side stuck.
  owner->resume();
  const auto later = clipboard->get_text();
  ASSERT_TRUE(later) << later.error().display_text();
  EXPECT_EQ(later.value(), "stuck");
}

}  // namespace

int main(int argc, char** argv) {
  // Tests start only through this, so each one runs off the main thread while the event loop
  // turns.
  return fw::gtk::testing::run_tests_beside_event_loop(argc, argv);
}
