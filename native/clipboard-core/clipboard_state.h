#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "framework/app/clipboard_facility.h"
#include "framework/base/result.h"
#include "native/clipboard-core/clipboard_backend.h"
#include "native/clipboard-core/clipboard_content.h"

namespace tolvan {

// Makes the system clipboard handle; the back end's system clipboard in the program.
using SystemClipboardFactory = std::function<std::unique_ptr<fw::app::ClipboardFacility>()>;

// The clipboard core's state: an optional replacement back end and the system clipboard handle,
// made on first use and kept. Not thread-safe: callers serialise all use of one state.
class ClipboardState {
 public:
  explicit ClipboardState(SystemClipboardFactory make_system_clipboard);

  void set_backend(std::unique_ptr<ClipboardBackend> backend) { backend_ = std::move(backend); }
  ClipboardBackend* backend() const { return backend_.get(); }

  // The system clipboard handle, made by the factory the first time.
  fw::app::ClipboardFacility& system_clipboard();
  bool has_system_clipboard() const { return system_clipboard_ != nullptr; }

 private:
  SystemClipboardFactory make_system_clipboard_;
  std::unique_ptr<ClipboardBackend> backend_;
  std::unique_ptr<fw::app::ClipboardFacility> system_clipboard_;
};

// The clipboard's image as a PNG file when it holds one that can be read, else its text. An image
// that cannot be encoded within the limits fails the read; text is then not tried.
fw::Result<ClipboardContent> read_clipboard(ClipboardState& state);

fw::Result<void> write_clipboard_text(ClipboardState& state, std::string text);

// Decodes `png` first (within the PNG limits) and writes nothing when that fails.
fw::Result<void> write_clipboard_png(ClipboardState& state, std::span<const std::uint8_t> png);

}  // namespace tolvan
