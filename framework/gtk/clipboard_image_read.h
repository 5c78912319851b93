#pragma once

#include "framework/app/clipboard_facility.h"

namespace fw::gtk {

// The image of the CLIPBOARD selection, taken only from a PNG or else a BMP file that the owner
// offers and decoded by our own decoders; any other offer is no image. The transfer runs on the
// event-loop thread and fails when the owner goes silent for 2 s; the calling thread waits for it
// and decodes. Not for the event-loop thread.
app::ClipboardResult<app::ClipboardImage> read_clipboard_image(const app::ImageSizeCheck& check);

}  // namespace fw::gtk
