#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/result.h"

namespace fw::app {

// A bitmap as the clipboard exchanges it: 8-bit RGBA (red, green, blue, alpha), rows from the top,
// stored back to back. Consistent when `bytes` holds exactly width * height * 4 bytes.
struct ClipboardImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> bytes;
};

enum class ClipboardErrorKind {
  kContentNotAvailable,  // empty clipboard, or nothing in the requested format
  kClipboardNotSupported,
  kClipboardOccupied,  // held by another party (also: it fell silent before the answer was whole)
  kConversionFailure,
  kImageRefused,  // the caller's size check refused the image; its message is `description`
  kUnknown,       // see `description`
};

struct ClipboardError {
  ClipboardErrorKind kind = ClipboardErrorKind::kUnknown;
  std::string description;  // what failed, for kUnknown

  std::string display_text() const {
    switch (kind) {
      case ClipboardErrorKind::kContentNotAvailable:
        return "The clipboard contents were not available in the requested format or the "
               "clipboard is empty.";
      case ClipboardErrorKind::kClipboardNotSupported:
        return "The selected clipboard is not supported with the current system configuration.";
      case ClipboardErrorKind::kClipboardOccupied:
        return "The native clipboard is not accessible due to being held by another party.";
      case ClipboardErrorKind::kConversionFailure:
        return "The image or the text that was about the be transferred to/from the clipboard "
               "could not be converted to the appropriate format.";
      case ClipboardErrorKind::kImageRefused:
        return description;
      case ClipboardErrorKind::kUnknown:
        break;
    }
    return "Unknown error while interacting with the clipboard: " + description;
  }
};

// The value of a clipboard operation, or the error that stopped it.
template <class T>
using ClipboardResult = Result<T, ClipboardError>;

// Judges an image by its width and height alone, before any of its pixels exist; a failure refuses
// the image with that message.
using ImageSizeCheck = std::function<Result<void>(std::size_t width, std::size_t height)>;

// The system clipboard. Each operation reaches the system clipboard afresh; the handle keeps
// nothing open between calls. Each set replaces the whole clipboard contents, and the data stays
// served by this process. Operations block the calling thread until done and may be called from
// any thread except the event-loop thread (they need the event loop to turn).
class ClipboardFacility {
 public:
  virtual ~ClipboardFacility() = default;

  // The clipboard's image. Its size is put to `check` as soon as it is known and before any
  // pixel buffer is made: a refusal gives kImageRefused, and nothing of the size of the image is
  // ever allocated for it. Only a PNG file, or else a BMP file, offered under its own format name
  // is an image, decoded by the framework's own decoders; anything else offered, a file cut short
  // and a file that does not decode are no image (kContentNotAvailable). An owner may take as
  // long as it keeps sending; one that falls silent gives kClipboardOccupied.
  virtual ClipboardResult<ClipboardImage> get_image(const ImageSizeCheck& check) = 0;
  // The clipboard's text as UTF-8.
  virtual ClipboardResult<std::string> get_text() = 0;
  virtual ClipboardResult<void> set_text(std::string text) = 0;
  virtual ClipboardResult<void> set_image(ClipboardImage image) = 0;
};

}  // namespace fw::app
