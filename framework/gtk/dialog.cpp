/*
 * Message dialogs are shown with GTK: show posts the building of the dialog to the event-loop
 * thread and gives a detached thread the future of a promise that the dialog shares. The response
 * handler turns the button pressed into an answer, applies the accept rule, fulfils the promise
 * and destroys the dialog. The waiting thread then calls on_answer with the result, off the
 * event-loop thread.
 */
#include "framework/gtk/dialog.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <thread>

#include "framework/app/main_thread.h"

namespace fw::gtk {
namespace {

// Response ids of the two custom buttons; they are positive, so they never collide with GTK's
// predefined responses, which are negative.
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

app::DialogAnswer answer_of(const app::MessageDialog& dialog, int response) {
  using Kind = app::DialogAnswer::Kind;
  if (dialog.buttons && response == first_button)
    return {Kind::Custom, dialog.buttons->first};
  if (dialog.buttons && response == second_button)
    return {Kind::Custom, dialog.buttons->second};
  switch (response) {
    case GTK_RESPONSE_YES:
      return {Kind::Yes, {}};
    case GTK_RESPONSE_NO:
      return {Kind::No, {}};
    case GTK_RESPONSE_OK:
      return {Kind::Ok, {}};
    case GTK_RESPONSE_CANCEL:
      return {Kind::Cancel, {}};
    default:  // the close box, Escape, or the dialog destroyed unanswered
      return {Kind::Closed, {}};
  }
}

// What the open dialog keeps until it is answered: the request, for the accept rule, and the
// promise that the answer thread waits on.
struct PendingAnswer {
  app::MessageDialog dialog;
  std::promise<bool> accepted;
};

void on_response(GtkDialog* self, int response, gpointer data) {
  auto& pending = *static_cast<std::shared_ptr<PendingAnswer>*>(data);
  pending->accepted.set_value(
      app::is_accepted(pending->dialog, answer_of(pending->dialog, response)));
  // Disconnecting runs the destroy notify, which deletes the heap shared_ptr that `pending` refers
  // to, so `pending` must not be touched after this line; it also keeps a second response from
  // setting the promise twice.
  g_signal_handlers_disconnect_by_data(self, data);
  gtk_widget_destroy(GTK_WIDGET(self));
}

void present(std::shared_ptr<PendingAnswer> pending) {
  const app::MessageDialog& dialog = pending->dialog;
  // The text goes through "%s" so any percent signs in it are shown as written instead of being
  // read as conversions.
  GtkWidget* widget = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), message_type(dialog.kind),
                                             GTK_BUTTONS_NONE, "%s", dialog.text.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  // Assistive technology names the dialog by its title, not by its kind ("Information").
  atk_object_set_name(gtk_widget_get_accessible(widget), dialog.title.c_str());
  if (dialog.buttons) {
    gtk_dialog_add_buttons(GTK_DIALOG(widget), dialog.buttons->first.c_str(), first_button,
                           dialog.buttons->second.c_str(), second_button, nullptr);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(widget), "OK", GTK_RESPONSE_OK);
  }
  // After present returns, this heap copy is the only owner of PendingAnswer. If the dialog is
  // destroyed unanswered, the destroy notify drops it, the promise breaks, and the waiting thread
  // gets a future_error.
  g_signal_connect_data(
      widget, "response", G_CALLBACK(on_response), new std::shared_ptr<PendingAnswer>(pending),
      [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<PendingAnswer>*>(data); },
      GConnectFlags(0));
  gtk_widget_show_all(widget);
}

}  // namespace

void DialogFacility::show(app::MessageDialog dialog, std::function<void(bool accepted)> on_answer) {
  auto pending = std::make_shared<PendingAnswer>(PendingAnswer{std::move(dialog), {}});
  std::future<bool> answer = pending->accepted.get_future();
  // When the job cannot be posted, no thread is started and on_answer is never called.
  if (!app::post_to_main([pending = std::move(pending)]() mutable { present(std::move(pending)); }))
    return;
  std::thread([answer = std::move(answer), on_answer = std::move(on_answer)]() mutable {
    bool accepted = false;
    try {
      accepted = answer.get();
    } catch (const std::future_error&) {
      return;  // the dialog went away without an answer: there is nothing to report
    }
    on_answer(accepted);
  }).detach();
}

}  // namespace fw::gtk
