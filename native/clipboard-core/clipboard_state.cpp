/*
 * Sends every clipboard entry point either to the state's replacement back end or to the system
 * clipboard, which is made on first use, and converts between the facility's RGBA bitmaps and PNG
 * files along the way. A read asks for an image first, with a size check that the facility runs
 * before any pixels exist. It falls back to text only when no image is to be had, and a size
 * refusal ends the read. A PNG write decodes first, so a bad file changes nothing on either side.
 */
#include "native/clipboard-core/clipboard_state.h"

#include <utility>

#include "native/clipboard-core/png_conversion.h"

namespace tolvan {
namespace {

fw::Error facility_failure(const fw::app::ClipboardError& error) {
  return fw::fail(error.display_text());
}

}  // namespace

ClipboardState::ClipboardState(SystemClipboardFactory make_system_clipboard)
    : make_system_clipboard_(std::move(make_system_clipboard)) {}

// A state that only ever uses a back end therefore never calls the factory.
fw::app::ClipboardFacility& ClipboardState::system_clipboard() {
  if (!system_clipboard_)
    system_clipboard_ = make_system_clipboard_();
  return *system_clipboard_;
}

fw::Result<ClipboardContent> read_clipboard(ClipboardState& state) {
  if (ClipboardBackend* backend = state.backend())
    return backend->read();
  fw::app::ClipboardFacility& clipboard = state.system_clipboard();

  // An image beyond the limits is refused by its size, before its pixels exist.
  auto image = clipboard.get_image([](std::size_t width, std::size_t height) -> fw::Result<void> {
    FW_CHECK(checked_rgba_len(width, height));
    return fw::success();
  });
  if (image) {
    // The pixels go as soon as the PNG exists (or failed to).
    const ClipboardImage pixels = std::move(image).value();
    FW_TRY(std::vector<std::uint8_t> png, encode_rgba_to_png(pixels));
    return ClipboardContent{ClipboardContent::Png{std::move(png)}};
  }
  // Only a refusal by the size check is final; no image, an occupied clipboard or a conversion
  // failure on the image side all fall through to the text.
  if (image.error().kind == fw::app::ClipboardErrorKind::kImageRefused)
    return facility_failure(image.error());
  // No image to be had, for whatever reason: the text decides.
  auto text = clipboard.get_text();
  if (!text)
    return facility_failure(text.error());
  return ClipboardContent{ClipboardContent::Text{std::move(text).value()}};
}

fw::Result<void> write_clipboard_text(ClipboardState& state, std::string text) {
  if (ClipboardBackend* backend = state.backend()) {
    return backend->write(ClipboardContent{ClipboardContent::Text{std::move(text)}});
  }
  auto written = state.system_clipboard().set_text(std::move(text));
  if (!written)
    return facility_failure(written.error());
  return fw::success();
}

fw::Result<void> write_clipboard_png(ClipboardState& state, std::span<const std::uint8_t> png) {
  FW_TRY(ClipboardImage image, decode_png_to_rgba(png));
  if (ClipboardBackend* backend = state.backend()) {
    // The decoded pixels only prove the file is valid; they are released before the original bytes
    // are copied for the back end, which gets the file as it came.
    image = {};
    return backend->write(ClipboardContent{ClipboardContent::Png{{png.begin(), png.end()}}});
  }
  auto written = state.system_clipboard().set_image(std::move(image));
  if (!written)
    return facility_failure(written.error());
  return fw::success();
}

}  // namespace tolvan
