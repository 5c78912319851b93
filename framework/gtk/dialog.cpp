#include "framework/gtk/dialog.h"

#include <gtk/gtk.h>

#include <future>
#include <thread>

#include "framework/app/main_thread.h"

namespace fw::gtk {
namespace {

constexpr int first_button = 1;
constexpr int second_button = 2;

GtkMessageType message_type(app::MessageDialog::Kind kind) {
  switch (kind) {
    case app::MessageDialog::Kind::Warning:
      return GTK_MESSAGE_WARNING;
    case app::MessageDialog::Kind::Error:
      return GTK_MESSAGE_ERROR;
    case app::MessageDialog::Kind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// Yes, OK and the first of two custom buttons accept; everything else, closing included, declines.
bool accepts(int response) {
  return response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES || response == first_button;
}

}  // namespace

void DialogFacility::show(app::MessageDialog dialog, std::function<void(bool accepted)> on_answer) {
  auto answer = std::make_shared<std::promise<bool>>();
  std::thread([result = answer->get_future(), on_answer = std::move(on_answer)]() mutable {
    on_answer(result.get());
  }).detach();

  app::post_to_main([dialog = std::move(dialog), answer] {
    GtkWidget* widget =
        gtk_message_dialog_new(nullptr, GtkDialogFlags(0), message_type(dialog.kind),
                               GTK_BUTTONS_NONE, "%s", dialog.text.c_str());
    gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
    if (dialog.buttons) {
      gtk_dialog_add_buttons(GTK_DIALOG(widget), dialog.buttons->first.c_str(), first_button,
                             dialog.buttons->second.c_str(), second_button, nullptr);
    } else {
      gtk_dialog_add_button(GTK_DIALOG(widget), "OK", GTK_RESPONSE_OK);
    }
    auto* pending = new std::shared_ptr<std::promise<bool>>(answer);
    g_signal_connect_data(
        widget, "response", G_CALLBACK((+[](GtkDialog* self, int response, gpointer data) {
          (*static_cast<std::shared_ptr<std::promise<bool>>*>(data))->set_value(accepts(response));
          gtk_widget_destroy(GTK_WIDGET(self));
        })),
        pending,
        [](gpointer data, GClosure*) {
          delete static_cast<std::shared_ptr<std::promise<bool>>*>(data);
        },
        GConnectFlags(0));
    gtk_widget_show_all(widget);
  });
}

}  // namespace fw::gtk
