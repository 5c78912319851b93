#pragma once

#include <cstddef>

#include "framework/base/result.h"
#include "framework/encoding/base64.h"
#include "native/desktop-clipboard/desktop_clipboard.h"
#include "native/desktop-clipboard/payload.h"

namespace tolvan {

// The longest `png` text a write accepts: the padded Base64 length of 16 MiB.
inline constexpr std::size_t kMaxPngBase64Length =
    fw::encoding::base64::encoded_length(16 * 1024 * 1024);
static_assert(kMaxPngBase64Length == 22'369'624);

// The blocking halves of the clipboard commands: each takes the lock for its whole work.

// The clipboard's image (PNG, as Base64) or else its text.
fw::Result<Payload> read_clipboard_blocking(DesktopClipboard clipboard);

// Puts the payload on the clipboard; an image's Base64 is checked for size, then decoded.
fw::Result<void> write_clipboard_blocking(DesktopClipboard clipboard, Payload payload);

}  // namespace tolvan
