// The clipboard core on the real system clipboard of an X display, with xclip and a GTK program
// as the other side.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/clipboard_facility.h"
#include "framework/gtk/clipboard_gtk.h"
#include "framework/gtk/tests/clipboard_peers.h"
#include "native/clipboard-core/clipboard_state.h"
#include "native/clipboard-core/png_conversion.h"
#include "native/clipboard-core/tests/sample_images.h"

namespace {

using tolvan::ClipboardContent;
namespace peers = fw::gtk::testing;
namespace samples = tolvan::samples;

// Copies bytes into a string, the form that temp_file and pixels_of take.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A failed decode records a non-fatal failure and gives empty pixels, so the caller's comparison
// with a real image fails as well.
std::vector<std::uint8_t> pixels_of(std::string_view png) {
  const auto image =
      tolvan::decode_png_to_rgba({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  EXPECT_TRUE(image) << image.error();
  return image ? image->bytes : std::vector<std::uint8_t>{};
}

class CoreOnSystemClipboard : public ::testing::Test {
 protected:
  // Each test starts from an empty system clipboard, so no owner left from an earlier test answers
  // its reads.
  void SetUp() override { peers::empty_clipboard(); }

  // Reads and expects a PNG; gives its pixels.
  std::vector<std::uint8_t> read_png_pixels() {
    // The expectations here are non-fatal; on any mismatch the empty result makes the caller's
    // pixel comparison fail too.
    const auto read = tolvan::read_clipboard(state);
    EXPECT_TRUE(read) << read.error();
    if (!read)
      return {};
    const auto* png = std::get_if<ClipboardContent::Png>(&read->value);
    EXPECT_TRUE(png) << "not an image";
    return png ? pixels_of(as_text(png->bytes)) : std::vector<std::uint8_t>{};
  }

  // Every test gets a fresh state, so the GTK clipboard handle is made by the test's own first
  // call.
  tolvan::ClipboardState state{fw::gtk::make_gtk_clipboard};
};

TEST_F(CoreOnSystemClipboard, ReadsTextOfAnotherProgramByteForByte) {
  // Non-ASCII UTF-8 together with CR, LF and tab; the read must give back every byte unchanged.
  const std::string text =
      "Caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80\r\n\ttab";
  const auto owner = peers::ClipboardOwner::xclip(peers::temp_file("text", text), "UTF8_STRING");
  const auto read = tolvan::read_clipboard(state);
  ASSERT_TRUE(read) << read.error();
  const auto* got = std::get_if<ClipboardContent::Text>(&read->value);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, text);
}

TEST_F(CoreOnSystemClipboard, ReadsAPngOfAnotherProgramAsAPngOfTheSamePixels) {
  const auto image = samples::screenshot_like(640, 480);
  // The file comes from libpng with every filter type allowed, not from the core's encoder.
  const auto file = samples::write_rgba_with_libpng(image, 6, PNG_ALL_FILTERS);
  const auto owner =
      peers::ClipboardOwner::xclip(peers::temp_file("in.png", as_text(file)), "image/png");
  // The core re-encodes the bitmap it reads, so only the pixels are compared, not the file bytes.
  EXPECT_TRUE(read_png_pixels() == image.bytes);
}

TEST_F(CoreOnSystemClipboard, ImageFileThatIsNoPngOrBmpGivesWayToText) {
  // The drawing's declared 30000 x 30000 size is over the 8192 side limit, so a rendered image
  // would have failed the read; getting text back shows no image came out of it under either
  // target.
  const std::string svg =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000">)svg"
      R"svg(<rect width="30000" height="30000" fill="#38c"/></svg>)svg";
  // The drawing under its own name, then under the PNG name; its source text beside it.
  for (const char* image_target : {"image/svg+xml", "image/png"}) {
    const auto owner = peers::ClipboardOwner::incremental(peers::temp_file("drawing", svg),
                                                          {image_target, "UTF8_STRING"}, 1 << 20,
                                                          std::chrono::milliseconds(0));
    // The text target sits beside the image target, so the read must fall back to it.
    const auto read = tolvan::read_clipboard(state);
    ASSERT_TRUE(read) << image_target << ": " << read.error();
    const auto* text = std::get_if<ClipboardContent::Text>(&read->value);
    ASSERT_TRUE(text) << image_target;
    EXPECT_EQ(text->text, svg);
  }
}

TEST_F(CoreOnSystemClipboard, WrittenTextAndPngReachOtherPrograms) {
  const std::string text = "\xc3\x85ngstr\xc3\xb6m \xe2\x9c\x93";
  ASSERT_TRUE(tolvan::write_clipboard_text(state, text));
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), text);

  // The written PNG is checked twice: as another program (xclip) receives it, and as the core
  // reads it back through the same state.
  const auto image = samples::noise(123, 45, 1);  // every alpha value
  const auto png = tolvan::encode_rgba_to_png(image);
  ASSERT_TRUE(png);
  ASSERT_TRUE(tolvan::write_clipboard_png(state, *png));
  const auto served = peers::xclip_output("image/png");
  ASSERT_TRUE(served);
  EXPECT_TRUE(pixels_of(*served) == image.bytes);
  EXPECT_TRUE(read_png_pixels() == image.bytes);
}

TEST_F(CoreOnSystemClipboard, RefusedPngLeavesTheClipboardAlone) {
  ASSERT_TRUE(tolvan::write_clipboard_text(state, "kept"));
  // These are GIF header bytes. Decoding fails before the clipboard is touched, so the text
  // written just before must survive.
  const std::vector<std::uint8_t> not_png = {'G', 'I', 'F', '8', '9', 'a'};
  const auto written = tolvan::write_clipboard_png(state, not_png);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().starts_with("Format error decoding ")) << written.error();
  EXPECT_EQ(peers::xclip_output("UTF8_STRING"), "kept");
}

TEST_F(CoreOnSystemClipboard, EmptyClipboardGivesTheNotAvailableText) {
  // After SetUp nothing offers an image or text, so the read reports the facility's text for
  // missing content.
  const auto read = tolvan::read_clipboard(state);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            "The clipboard contents were not available in the requested format or the clipboard "
            "is empty.");
}

TEST_F(CoreOnSystemClipboard, ImageWinsOverTextAndAnOversizedImageFailsTheRead) {
  const std::string text_file = peers::temp_file("also.txt", "also text");
  {
    const auto image = samples::screenshot_like(200, 100);
    const auto owner = peers::ClipboardOwner::image_and_text(
        peers::temp_file("both.png", as_text(*tolvan::encode_rgba_to_png(image))), text_file);
    EXPECT_TRUE(read_png_pixels() == image.bytes);
  }
  peers::empty_clipboard();
  // One pixel wider than the side limit. The size check refuses it before any pixels are read, and
  // the text offered beside it is not used instead.
  const auto wide = samples::write_rgba_with_libpng(samples::noise(8193, 1, 2), 6, PNG_ALL_FILTERS);
  const auto owner =
      peers::ClipboardOwner::image_and_text(peers::temp_file("wide.png", as_text(wide)), text_file);
  const auto read = tolvan::read_clipboard(state);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit");
}

TEST_F(CoreOnSystemClipboard, StoppedOwnerGivesHeldByAnotherPartyWhileTheLoopTurns) {
  const auto owner = peers::ClipboardOwner::xclip(peers::temp_file("held", "held"), "UTF8_STRING");
  // A paused owner never answers. The read must report the clipboard as held by another party, and
  // the tick count shows the event loop kept turning (more than 20 ticks) while the read waited.
  owner->pause();
  const int ticks_before = peers::event_loop_ticks();
  const auto read = tolvan::read_clipboard(state);
  EXPECT_GT(peers::event_loop_ticks() - ticks_before, 20) << "the event loop stood still";
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            "The native clipboard is not accessible due to being held by another party.");
}

}  // namespace

int main(int argc, char** argv) {
  // Tests run side by side with the GTK event loop, which the tick count in the paused-owner test
  // depends on.
  return fw::gtk::testing::run_tests_beside_event_loop(argc, argv);
}
