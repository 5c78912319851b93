// The clipboard core's entry points against a back end and a system clipboard of the test's own.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "native/clipboard-core/clipboard_state.h"
#include "native/clipboard-core/png_conversion.h"
#include "native/clipboard-core/tests/sample_images.h"

namespace {

using fw::app::ClipboardError;
using fw::app::ClipboardErrorKind;
using fw::app::ClipboardImage;
using tolvan::ClipboardContent;

constexpr std::string_view kDimensionLimit =
    "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit";

// A back end that records what it was given and answers with what the test set.
class RecordingBackend : public tolvan::ClipboardBackend {
 public:
  // Every read returns a copy of the same answer, success or failure; every write is recorded and
  // succeeds.
  explicit RecordingBackend(fw::Result<ClipboardContent> answer) : answer_(std::move(answer)) {}
  fw::Result<ClipboardContent> read() override { return answer_; }
  fw::Result<void> write(const ClipboardContent& content) override {
    written.push_back(content);
    return fw::success();
  }
  std::vector<ClipboardContent> written;

 private:
  fw::Result<ClipboardContent> answer_;
};

// A system clipboard in memory; an unset field reads as the given error.
struct FakeClipboard : fw::app::ClipboardFacility {
  std::optional<ClipboardImage> image;
  std::optional<std::string> text;
  ClipboardError image_error{ClipboardErrorKind::kContentNotAvailable, {}};
  ClipboardError text_error{ClipboardErrorKind::kContentNotAvailable, {}};
  // When set, both set_text and set_image fail with it and leave the contents as they were.
  std::optional<ClipboardError> set_error;

  // As the facility must: the size is judged before the pixels are handed out.
  fw::app::ClipboardResult<ClipboardImage> get_image(
      const fw::app::ImageSizeCheck& check) override {
    if (!image)
      return image_error;
    // A failed size check becomes kImageRefused carrying the check's message, the only image error
    // that read_clipboard treats as final.
    if (auto judged = check(image->width, image->height); !judged)
      return ClipboardError{ClipboardErrorKind::kImageRefused, judged.error()};
    // Counted only after the check passes, so a test can prove that a refused image never had its
    // pixels copied.
    ++pixels_handed_out;
    return *image;
  }
  int pixels_handed_out = 0;
  fw::app::ClipboardResult<std::string> get_text() override {
    if (text)
      return *text;
    return text_error;
  }
  fw::app::ClipboardResult<void> set_text(std::string t) override {
    if (set_error)
      return *set_error;
    // Each write clears the other kind, so a later read sees only the newest content, as the
    // image-first read order requires.
    image.reset();
    text = std::move(t);
    return {};
  }
  fw::app::ClipboardResult<void> set_image(ClipboardImage i) override {
    if (set_error)
      return *set_error;
    // Clearing the text here means a later read yields the written image.
    text.reset();
    image = std::move(i);
    return {};
  }
};

// A state whose system clipboard is `fake`, counting how often it was made.
struct Harness {
  FakeClipboard* fake = nullptr;
  int made = 0;
  // The factory keeps a pointer to the fake it makes, so the test can still reach it once the
  // state owns it; `made` counts the calls.
  tolvan::ClipboardState state{[this] {
    ++made;
    auto clipboard = std::make_unique<FakeClipboard>();
    fake = clipboard.get();
    return clipboard;
  }};
  // Makes the system clipboard if it does not exist yet, which sets `made` to 1, so fields can be
  // set before any entry point runs.
  FakeClipboard& clipboard() {
    state.system_clipboard();
    return *fake;
  }
};

std::vector<std::uint8_t> png_of(const ClipboardImage& image) {
  auto png = tolvan::encode_rgba_to_png(image);
  EXPECT_TRUE(png);
  return std::move(png).value();
}

TEST(ClipboardState, SystemClipboardIsMadeOnceOnFirstUse) {
  Harness h;
  EXPECT_FALSE(h.state.has_system_clipboard());
  EXPECT_EQ(h.made, 0);
  EXPECT_TRUE(tolvan::write_clipboard_text(h.state, "one"));
  EXPECT_TRUE(tolvan::write_clipboard_text(h.state, "two"));
  EXPECT_TRUE(tolvan::read_clipboard(h.state));
  EXPECT_EQ(h.made, 1);
  EXPECT_EQ(h.fake->text, "two");  // the second write replaced the first
}

TEST(ReadClipboard, ImageWinsOverTextAndTextComesWhenNoImageCanBeRead) {
  const auto image = tolvan::samples::noise(5, 3, 1);
  struct Case {
    std::optional<ClipboardImage> image;
    ClipboardErrorKind image_error;
    std::optional<std::string> text;
    std::string_view expected_text;  // when the read gives text
    std::string_view message;        // when the read fails
  };
  // The first row has both image and text and must read as a PNG of the image. Occupied and
  // conversion-failure image errors still lead to the text. The 8193 x 1, 20000 x 20000 and 2^32 x
  // 2^32 rows are refused by size before their buffers matter. The 2 x 2 image with 15 bytes
  // passes the size check and fails only at encoding.
  const Case cases[] = {
      {image, {}, "also text", {}, {}},
      {{}, ClipboardErrorKind::kContentNotAvailable, "h\xc3\xa9llo", "h\xc3\xa9llo", {}},
      {{}, ClipboardErrorKind::kClipboardOccupied, "text", "text", {}},
      {{}, ClipboardErrorKind::kConversionFailure, "text", "text", {}},
      {{},
       ClipboardErrorKind::kContentNotAvailable,
       {},
       {},
       "The clipboard contents were not available in the requested format or the clipboard is "
       "empty."},
      {ClipboardImage{8193, 1, std::vector<std::uint8_t>(8193 * 4)},
       {},
       "text",
       {},
       kDimensionLimit},
      {ClipboardImage{20000, 20000, {}}, {}, "text", {}, kDimensionLimit},
      {ClipboardImage{std::size_t{1} << 32, std::size_t{1} << 32, {}},
       {},
       "text",
       {},
       "Image dimensions overflow"},
      {ClipboardImage{2, 2, std::vector<std::uint8_t>(15)},
       {},
       "text",
       {},
       "Invalid clipboard pixel buffer"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.clipboard().image = c.image;
    h.clipboard().image_error = {c.image_error, {}};
    h.clipboard().text = c.text;
    const auto read = tolvan::read_clipboard(h.state);
    if (!c.message.empty()) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.message);
      // Refused by its size alone: the pixels were never asked for.
      if (c.message != "Invalid clipboard pixel buffer" && c.image) {
        EXPECT_EQ(h.clipboard().pixels_handed_out, 0) << c.message;
      }
    } else if (!c.expected_text.empty()) {
      ASSERT_TRUE(read) << read.error();
      const auto* text = std::get_if<ClipboardContent::Text>(&read->value);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->text, c.expected_text);
    } else {
      ASSERT_TRUE(read) << read.error();
      const auto* png = std::get_if<ClipboardContent::Png>(&read->value);
      ASSERT_TRUE(png);
      // The PNG is the core's own encoding, so the check decodes it and compares pixels.
      const auto decoded = tolvan::decode_png_to_rgba(png->bytes);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->bytes, image.bytes);
    }
  }
}

// Each error is checked on three paths: the read, the text write and the PNG write.
TEST(ClipboardState, FacilityErrorsReachTheCallerAsTheirDisplayTexts) {
  const std::pair<ClipboardError, std::string_view> errors[] = {
      {{ClipboardErrorKind::kContentNotAvailable, {}},
       "The clipboard contents were not available in the requested format or the clipboard is "
       "empty."},
      {{ClipboardErrorKind::kClipboardNotSupported, {}},
       "The selected clipboard is not supported with the current system configuration."},
      {{ClipboardErrorKind::kClipboardOccupied, {}},
       "The native clipboard is not accessible due to being held by another party."},
      {{ClipboardErrorKind::kConversionFailure, {}},
       "The image or the text that was about the be transferred to/from the clipboard could not "
       "be converted to the appropriate format."},
      {{ClipboardErrorKind::kUnknown, "Could not place the specified text to the clipboard"},
       "Unknown error while interacting with the clipboard: Could not place the specified text to "
       "the clipboard"},
  };
  const auto png = png_of(tolvan::samples::noise(2, 2, 2));
  for (const auto& [error, message] : errors) {
    Harness h;
    h.clipboard().text_error = error;
    // Occupied is not a size refusal, so every read falls through to the text error under test.
    h.clipboard().image_error = {ClipboardErrorKind::kClipboardOccupied, {}};
    const auto read = tolvan::read_clipboard(h.state);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), message);

    // The PNG is valid, so the PNG write gets past decoding and reaches set_image and this error.
    h.clipboard().set_error = error;
    const auto text = tolvan::write_clipboard_text(h.state, "x");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), message);
    const auto image = tolvan::write_clipboard_png(h.state, png);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), message);
  }
}

TEST(WriteClipboardPng, DecodesFirstAndHandsThePixelsOver) {
  Harness h;
  h.clipboard().text = "before";
  const std::vector<std::uint8_t> not_png = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  // Decoding fails before the clipboard is touched, so the text set before stays.
  const auto refused = tolvan::write_clipboard_png(h.state, not_png);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Format error decoding ")) << refused.error();
  EXPECT_EQ(h.fake->text, "before");  // untouched
  // An empty span is not a PNG either: the decoder's format error comes back, not a size error.
  const auto empty = tolvan::write_clipboard_png(h.state, {});
  ASSERT_FALSE(empty);
  EXPECT_TRUE(empty.error().starts_with("Format error decoding ")) << empty.error();

  const auto image = tolvan::samples::screenshot_like(300, 200);
  // A valid file reaches set_image with its decoded width, height and pixels.
  ASSERT_TRUE(tolvan::write_clipboard_png(h.state, png_of(image)));
  ASSERT_TRUE(h.fake->image);
  EXPECT_EQ(h.fake->image->width, 300u);
  EXPECT_EQ(h.fake->image->height, 200u);
  EXPECT_EQ(h.fake->image->bytes, image.bytes);
}

TEST(ClipboardBackendRules, BackendAnswersAsIsButPngWritesStillDecodeFirst) {
  // Even a PNG above every limit comes back from a back end unchanged.
  std::vector<std::uint8_t> huge(tolvan::kMaxPngBytes + 1, 0x42);
  // The 0x42 filler is one byte over kMaxPngBytes, yet a back end's read comes back unchanged.
  Harness h;
  auto backend = std::make_unique<RecordingBackend>(ClipboardContent{ClipboardContent::Png{huge}});
  // The raw pointer keeps the recorder reachable once the state owns it.
  RecordingBackend* recorder = backend.get();
  h.state.set_backend(std::move(backend));

  const auto read = tolvan::read_clipboard(h.state);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<ClipboardContent::Png>(read->value).bytes, huge);

  ASSERT_TRUE(tolvan::write_clipboard_text(h.state, "text"));
  // This file fails the dimension check during decoding, and the oversized buffer fails before
  // decoding; neither reaches the back end.
  const auto wide = tolvan::samples::write_rgba_with_libpng(tolvan::samples::noise(8193, 1, 3), 6,
                                                            PNG_ALL_FILTERS);
  const auto refused = tolvan::write_clipboard_png(h.state, wide);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kDimensionLimit);
  const auto too_large = tolvan::write_clipboard_png(h.state, huge);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), "Clipboard image exceeds 16 MiB");

  // Another program's PNG goes to the back end as it came, not re-encoded.
  const auto png =
      tolvan::samples::write_rgba_with_libpng(tolvan::samples::noise(4, 4, 4), 9, PNG_FILTER_NONE);
  ASSERT_TRUE(tolvan::write_clipboard_png(h.state, png));

  // Only the text and the valid PNG arrived; the two refused PNG writes wrote nothing.
  ASSERT_EQ(recorder->written.size(), 2u);
  EXPECT_EQ(std::get<ClipboardContent::Text>(recorder->written[0].value).text, "text");
  EXPECT_EQ(std::get<ClipboardContent::Png>(recorder->written[1].value).bytes, png);
  // None of this made the system clipboard, because every entry point went to the back end.
  EXPECT_FALSE(h.state.has_system_clipboard());
  EXPECT_EQ(h.made, 0);

  // A failing back end's error is passed through unchanged as the read's error.
  auto failing = std::make_unique<RecordingBackend>(fw::fail("back end says no"));
  h.state.set_backend(std::move(failing));
  const auto failed = tolvan::read_clipboard(h.state);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "back end says no");
}

}  // namespace
