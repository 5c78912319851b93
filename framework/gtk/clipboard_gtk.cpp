// The system clipboard on GTK: the CLIPBOARD selection. Every GTK call runs on the event-loop
// thread; the calling thread waits for the answer with a time limit of its own, so that a
// clipboard owner that never answers cannot hold the caller (or, since only asynchronous requests
// are used, the event loop) for long. Images are read by a transfer of our own
// (clipboard_image_read.h).
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/gtk/clipboard_gtk.h"
#include "framework/gtk/clipboard_image_read.h"

#include "framework/app/main_thread.h"

namespace fw::gtk {
namespace {

using app::ClipboardError;
using app::ClipboardErrorKind;
using app::ClipboardFacility;
using app::ClipboardImage;
using app::ClipboardResult;
using app::ImageSizeCheck;

constexpr std::chrono::milliseconds kAnswerTimeLimit{2000};

template <class T>
using Pending = app::MainAnswerRef<T>;

ClipboardError occupied() {
  return {ClipboardErrorKind::kClipboardOccupied, {}};
}
ClipboardError unavailable() {
  return {ClipboardErrorKind::kContentNotAvailable, {}};
}
ClipboardError conversion_failure() {
  return {ClipboardErrorKind::kConversionFailure, {}};
}

// The CLIPBOARD selection of the default display; null when there is no display to have one.
GtkClipboard* system_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

// Runs `request` on the event-loop thread with the clipboard, then waits for the answer that it
// gives to its pending answer (now or from a later callback).
template <class T, class Request>
ClipboardResult<T> ask(Request request) {
  using Answer = ClipboardResult<T>;
  auto answer = app::ask_main<Answer>(
      [request = std::move(request)](const Pending<Answer>& pending) mutable {
        GtkClipboard* clipboard = system_clipboard();
        if (!clipboard)
          return pending->give(ClipboardError{ClipboardErrorKind::kClipboardNotSupported, {}});
        request(clipboard, pending);
      },
      kAnswerTimeLimit);
  if (answer)
    return std::move(answer).value();
  if (answer.error() == app::MainCallError::kLoopGone)
    return ClipboardError{ClipboardErrorKind::kUnknown, "the event loop has ended"};
  return occupied();
}

// Callback data of an asynchronous request: a reference to its pending answer.
template <class T>
gpointer hold(const Pending<T>& pending) {
  return new Pending<T>(pending);
}
template <class T>
Pending<T> release(gpointer data) {
  std::unique_ptr<Pending<T>> held(static_cast<Pending<T>*>(data));
  return std::move(*held);
}

// Offers `targets` on the clipboard, served by `serve` from `owned` until the clipboard changes
// hands; `owned` is then freed by `free_owned`. Ownership of `owned` passes in every case. Gives
// `failure` as an error when the clipboard could not be taken.
ClipboardResult<void> offer(GtkClipboard* clipboard, GtkTargetList* targets,
                            GtkClipboardGetFunc serve, GtkClipboardClearFunc free_owned,
                            gpointer owned, const char* failure) {
  int count = 0;
  GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &count);
  const gboolean taken =
      gtk_clipboard_set_with_data(clipboard, table, count, serve, free_owned, owned);
  gtk_target_table_free(table, count);
  gtk_target_list_unref(targets);
  if (taken)
    return {};
  free_owned(clipboard, owned);
  return ClipboardError{ClipboardErrorKind::kUnknown, failure};
}

class GtkClipboardFacility final : public ClipboardFacility {
 public:
  ClipboardResult<ClipboardImage> get_image(const ImageSizeCheck& check) override {
    return read_clipboard_image(check);
  }

  // UTF8_STRING is taken as it is: GTK's text conversion would turn a lone CR into LF. Owners that
  // offer no UTF8_STRING go through that conversion.
  ClipboardResult<std::string> get_text() override {
    using Answer = ClipboardResult<std::string>;
    return ask<std::string>([](GtkClipboard* clipboard, const Pending<Answer>& pending) {
      gtk_clipboard_request_contents(
          clipboard, gdk_atom_intern_static_string("UTF8_STRING"),
          [](GtkClipboard* clipboard, GtkSelectionData* selection, gpointer data) {
            const guchar* bytes = gtk_selection_data_get_data(selection);
            const gint length = gtk_selection_data_get_length(selection);
            if (bytes && length >= 0 &&
                g_utf8_validate(reinterpret_cast<const char*>(bytes), length, nullptr)) {
              auto pending = release<Answer>(data);
              return pending->give(std::string(reinterpret_cast<const char*>(bytes), length));
            }
            gtk_clipboard_request_text(
                clipboard,
                [](GtkClipboard*, const gchar* text, gpointer data) {
                  auto pending = release<Answer>(data);
                  if (!text)
                    return pending->give(unavailable());
                  pending->give(std::string(text));
                },
                data);
          },
          hold(pending));
    });
  }

  ClipboardResult<void> set_text(std::string text) override {
    auto owned = std::make_shared<std::string>(std::move(text));
    return set([owned](GtkClipboard* clipboard) -> ClipboardResult<void> {
      GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
      gtk_target_list_add_text_targets(targets, 0);
      auto* served = new std::string(std::move(*owned));
      const auto serve = [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
        const auto* text = static_cast<const std::string*>(data);
        if (gtk_selection_data_get_target(selection) ==
            gdk_atom_intern_static_string("UTF8_STRING")) {
          // As it is, so that a reader of UTF8_STRING gets the very bytes.
          gtk_selection_data_set(selection, gdk_atom_intern_static_string("UTF8_STRING"), 8,
                                 reinterpret_cast<const guchar*>(text->data()),
                                 static_cast<gint>(text->size()));
          return;
        }
        gtk_selection_data_set_text(selection, text->data(), static_cast<gint>(text->size()));
      };
      const auto free_owned = [](GtkClipboard*, gpointer data) {
        delete static_cast<std::string*>(data);
      };
      return offer(clipboard, targets, serve, free_owned, served,
                   "Could not place the specified text to the clipboard");
    });
  }

  ClipboardResult<void> set_image(ClipboardImage image) override {
    constexpr std::size_t kIntMax = std::numeric_limits<int>::max();
    if (image.width == 0 || image.height == 0 || image.width > kIntMax / 4 ||
        image.height > kIntMax || image.bytes.size() != image.width * image.height * 4) {
      return conversion_failure();
    }
    auto owned = std::make_shared<ClipboardImage>(std::move(image));
    return set([owned](GtkClipboard* clipboard) -> ClipboardResult<void> {
      // The pixbuf uses the pixels where they are and frees them with itself.
      auto* pixels = new std::vector<std::uint8_t>(std::move(owned->bytes));
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
          pixels->data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(owned->width),
          static_cast<int>(owned->height), static_cast<int>(owned->width * 4),
          [](guchar*, gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
          pixels);
      GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
      gtk_target_list_add_image_targets(targets, 0, TRUE);
      const auto serve = [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
        gtk_selection_data_set_pixbuf(selection, static_cast<GdkPixbuf*>(data));
      };
      const auto free_owned = [](GtkClipboard*, gpointer data) { g_object_unref(data); };
      return offer(clipboard, targets, serve, free_owned, pixbuf,
                   "Could not place the specified image to the clipboard");
    });
  }

 private:
  // Runs a set operation on the event-loop thread and waits for its outcome.
  template <class Set>
  static ClipboardResult<void> set(Set operation) {
    using Answer = ClipboardResult<void>;
    return ask<void>([operation = std::move(operation)](GtkClipboard* clipboard,
                                                        const Pending<Answer>& pending) {
      pending->give(operation(clipboard));
    });
  }
};

}  // namespace

std::unique_ptr<ClipboardFacility> make_gtk_clipboard() {
  return std::make_unique<GtkClipboardFacility>();
}

}  // namespace fw::gtk
