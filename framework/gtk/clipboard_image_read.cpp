#include "framework/gtk/clipboard_image_read.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "framework/app/main_thread.h"
#include "framework/gtk/x11_selection_read.h"
#include "framework/image/bmp_decode.h"
#include "framework/image/png_decode.h"

namespace fw::gtk {
namespace {

using app::ClipboardError;
using app::ClipboardErrorKind;
using app::ClipboardImage;
using app::ClipboardResult;

// How long the owner may stay silent at any step of the transfer.
constexpr std::chrono::milliseconds kSilenceLimit{2000};
// Only a backstop: the silence limit ends every transfer that stalls long before this.
constexpr std::chrono::seconds kTransferBackstop{60};

enum class ImageFormat { Png, Bmp };

// The most bytes of a file worth taking: a PNG the decoder limits accept is at most 16 MiB, and a
// BMP of at most 16 megapixels at 32 bits holds 64 MiB of pixels beside its headers and palette.
constexpr std::size_t cap_of(ImageFormat format) {
  return format == ImageFormat::Png ? std::size_t{16} << 20 : (std::size_t{64} << 20) + (64 << 10);
}

struct ImageTarget {
  const char* name;
  ImageFormat format;
};

// The targets an image is taken from, in the order of preference.
constexpr ImageTarget kImageTargets[] = {
    {"image/png", ImageFormat::Png},          {"image/bmp", ImageFormat::Bmp},
    {"image/x-bmp", ImageFormat::Bmp},        {"image/x-MS-bmp", ImageFormat::Bmp},
    {"image/x-win-bitmap", ImageFormat::Bmp},
};

// A TARGETS answer lists a few dozen atoms at most.
constexpr std::size_t kTargetsCap = 64 << 10;

struct ImageFile {
  ImageFormat format;
  std::vector<std::uint8_t> bytes;
};
using Answer = ClipboardResult<ImageFile>;

ClipboardError error_of(ClipboardErrorKind kind) {
  return {kind, {}};
}

ClipboardError error_of(SelectionReadFailure failure) {
  // A silent owner holds the clipboard; data past the cap is no image that we could take.
  return error_of(failure == SelectionReadFailure::Silent
                      ? ClipboardErrorKind::kClipboardOccupied
                      : ClipboardErrorKind::kContentNotAvailable);
}

// The first of kImageTargets among the atoms of a TARGETS answer.
const ImageTarget* preferred_image_target(GdkDisplay* display, const SelectionData& targets) {
  if (targets.format != 32)
    return nullptr;
  std::vector<std::uint32_t> offered(targets.bytes.size() / 4);
  std::memcpy(offered.data(), targets.bytes.data(), offered.size() * 4);
  for (const ImageTarget& target : kImageTargets) {
    const XAtom atom = x_atom(display, target.name);
    for (const std::uint32_t item : offered) {
      if (item == atom)
        return &target;
    }
  }
  return nullptr;
}

// One image read on the event-loop thread: TARGETS first, then the chosen image target, asked
// from an idle callback once the TARGETS answer is gone (an owner may take that deletion for a
// step of the next transfer). Keeps itself alive until it has answered.
class ImageTransfer : public std::enable_shared_from_this<ImageTransfer> {
 public:
  explicit ImageTransfer(app::MainAnswerRef<Answer> answer) : answer_(std::move(answer)) {}

  void start() {
    FW_LOOP_THREAD_ONLY();
    self_ = shared_from_this();
    display_ = gdk_display_get_default();
    read({.target = "TARGETS", .cap = kTargetsCap, .silence_limit = kSilenceLimit},
         [this](SelectionReadResult targets) { on_targets(std::move(targets)); });
  }

  void cancel() {
    FW_LOOP_THREAD_ONLY();
    if (self_)
      finish(error_of(ClipboardErrorKind::kClipboardOccupied));
  }

 private:
  void on_targets(SelectionReadResult targets) {
    if (!targets)
      return finish(error_of(targets.error()));
    target_ = preferred_image_target(display_, targets.value());
    if (!target_)
      return finish(error_of(ClipboardErrorKind::kContentNotAvailable));
    idle_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<ImageTransfer*>(data);
          self->idle_ = 0;
          self->fetch();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void fetch() {
    read({.target = target_->name, .cap = cap_of(target_->format), .silence_limit = kSilenceLimit},
         [this](SelectionReadResult file) {
           if (!file)
             return finish(error_of(file.error()));
           finish(ImageFile{target_->format, std::move(std::move(file).value().bytes)});
         });
  }

  // Only GDK's X11 display gives a way to such a transfer.
  void read(const X11SelectionRead::Request& request, X11SelectionRead::Done done) {
    read_ = X11SelectionRead::start(display_, request, std::move(done));
    if (!read_)
      finish(error_of(ClipboardErrorKind::kClipboardNotSupported));
  }

  void finish(Answer answer) {
    const auto keep_alive = std::move(self_);
    if (idle_) {
      g_source_remove(idle_);
      idle_ = 0;
    }
    read_.reset();
    answer_->give(std::move(answer));
  }

  app::MainAnswerRef<Answer> answer_;
  std::shared_ptr<ImageTransfer> self_;
  GdkDisplay* display_ = nullptr;
  std::unique_ptr<X11SelectionRead> read_;
  const ImageTarget* target_ = nullptr;
  guint idle_ = 0;
};

ClipboardResult<ClipboardImage> decode(const ImageFile& file, const app::ImageSizeCheck& check) {
  const std::span<const std::uint8_t> bytes(file.bytes);
  auto decoded = file.format == ImageFormat::Png ? image::decode_png(bytes, check)
                                                 : image::decode_bmp(bytes, check);
  if (!decoded) {
    image::DecodeError failure = std::move(decoded).take_error();
    if (failure.kind == image::DecodeFailure::Refused)
      return ClipboardError{ClipboardErrorKind::kImageRefused, std::move(failure.message)};
    return error_of(ClipboardErrorKind::kContentNotAvailable);
  }
  image::RgbaImage pixels = std::move(decoded).value();
  return ClipboardImage{pixels.width, pixels.height, std::move(pixels.bytes)};
}

}  // namespace

ClipboardResult<ClipboardImage> read_clipboard_image(const app::ImageSizeCheck& check) {
  if (app::on_main_thread()) {
    return ClipboardError{ClipboardErrorKind::kUnknown,
                          "the clipboard's image cannot be read on the event-loop thread"};
  }
  auto answer = std::make_shared<app::MainAnswer<Answer>>();
  auto transfer = std::make_shared<ImageTransfer>(answer);
  if (!app::post_to_main([transfer] { transfer->start(); }))
    return ClipboardError{ClipboardErrorKind::kUnknown, "the event loop has ended"};
  std::optional<Answer> file = answer->take(kTransferBackstop);
  if (!file) {
    app::post_to_main([transfer] { transfer->cancel(); });
    return error_of(ClipboardErrorKind::kClipboardOccupied);
  }
  if (!*file)
    return file->error();
  return decode(file->value(), check);
}

}  // namespace fw::gtk
