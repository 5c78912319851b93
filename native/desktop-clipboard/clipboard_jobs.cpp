/*
 * The blocking halves of the clipboard commands. Each runs entirely inside
 * DesktopClipboard::with_state, so the lock is held across the whole read or write. A read turns
 * clipboard content into a Payload, with PNG bytes Base64-encoded. A write checks an image's
 * Base64 length, decodes it and hands the bytes to the PNG writer.
 */
#include "native/desktop-clipboard/clipboard_jobs.h"

#include <utility>
#include <variant>

namespace tolvan {

fw::Result<Payload> read_clipboard_blocking(DesktopClipboard clipboard) {
  return clipboard.with_state([](ClipboardState& state) -> fw::Result<Payload> {
    FW_TRY(ClipboardContent content, read_clipboard(state));
    // Content is either text or PNG bytes; anything that is not text is taken as PNG here.
    if (auto* text = std::get_if<ClipboardContent::Text>(&content.value)) {
      return Payload{Payload::Text{std::move(text->text)}};
    }
    return Payload{Payload::Image{
        fw::encoding::base64::encode(std::get<ClipboardContent::Png>(content.value).bytes)}};
  });
}

fw::Result<void> write_clipboard_blocking(DesktopClipboard clipboard, Payload payload) {
  return clipboard.with_state([&payload](ClipboardState& state) -> fw::Result<void> {
    if (auto* text = std::get_if<Payload::Text>(&payload.value)) {
      return write_clipboard_text(state, std::move(text->text));
    }
    std::string png_text = std::move(std::get<Payload::Image>(payload.value).png);
    // Judged before decoding, so an oversized image is never allocated.
    if (png_text.size() > kMaxPngBase64Length) {
      return fw::fail("Clipboard image exceeds 16 MiB");
    }
    auto png = fw::encoding::base64::decode(png_text);
    if (!png) {
      return fw::fail("Invalid PNG encoding");
    }
    // Free the text before the long PNG work.
    std::string().swap(png_text);
    // The decoded bytes are judged by the PNG writer itself. Valid Base64 that is no PNG fails
    // there, with a text other than "Invalid PNG encoding".
    return write_clipboard_png(state, *png);
  });
}

}  // namespace tolvan
