#pragma once

#include "framework/base/result.h"
#include "native/clipboard-core/clipboard_content.h"

namespace tolvan {

// A replacement for the system clipboard. When a ClipboardState has one, every entry point goes to
// it instead, with no PNG conversion and no limit on what it reads.
class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual fw::Result<ClipboardContent> read() = 0;
  virtual fw::Result<void> write(const ClipboardContent& content) = 0;
};

}  // namespace tolvan
