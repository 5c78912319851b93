/*
 * Decides whether a platform's answer accepts a message dialog. Native OK and Cancel are first
 * mapped onto the dialog's custom button labels, so one label comparison covers both kinds of
 * answer.
 */
#include "framework/app/dialog.h"

namespace fw::app {
namespace {

// Without custom buttons the answer is unchanged; Yes, No, Closed and Custom answers are never
// mapped.
DialogAnswer translated(const MessageDialog& dialog, DialogAnswer answer) {
  if (!dialog.buttons)
    return answer;
  if (answer.kind == DialogAnswer::Kind::Ok)
    return {DialogAnswer::Kind::Custom, dialog.buttons->first};
  if (answer.kind == DialogAnswer::Kind::Cancel)
    return {DialogAnswer::Kind::Custom, dialog.buttons->second};
  return answer;
}

}  // namespace

bool is_accepted(const MessageDialog& dialog, const DialogAnswer& answer) {
  const DialogAnswer seen = translated(dialog, answer);
  switch (seen.kind) {
    case DialogAnswer::Kind::Yes:
    case DialogAnswer::Kind::Ok:
      return true;
    case DialogAnswer::Kind::Custom:
      // With buttons ("Save", "Discard"), a native Ok became Custom "Save" and accepts, while a
      // native Cancel became Custom "Discard" and declines.
      return dialog.buttons ? seen.label == dialog.buttons->first : seen.label == "Ok";
    case DialogAnswer::Kind::No:
    case DialogAnswer::Kind::Cancel:
    case DialogAnswer::Kind::Closed:
      break;
  }
  return false;
}

}  // namespace fw::app
