#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace fw::app {

// A native message dialog standing on its own (no owner window).
struct MessageDialog {
  enum class Kind { Info, Warning, Error };
  std::string title;
  std::string text;
  Kind kind = Kind::Info;
  // Two custom buttons, the accepting one first; without them the standard OK button.
  std::optional<std::pair<std::string, std::string>> buttons;
};

// How the user left a dialog, as the platform reports it.
struct DialogAnswer {
  enum class Kind { Yes, No, Ok, Cancel, Custom, Closed };
  Kind kind = Kind::Closed;
  std::string label;  // the pressed button's label, for Custom
};

// Whether `answer` accepts `dialog`: Yes and OK accept, and so does a custom answer with the
// first button's label (on a dialog without custom buttons, only the label "Ok"). With two custom
// buttons a native OK counts as the first and a native Cancel as the second. Everything else,
// closing the dialog included, declines.
bool is_accepted(const MessageDialog& dialog, const DialogAnswer& answer);

class DialogFacility {
 public:
  virtual ~DialogFacility() = default;
  // Returns at once. The dialog is created on the event-loop thread; a thread of its own waits for
  // the answer and runs `on_answer` there with whether the user accepted. When the dialog cannot
  // be shown (the event loop is gone), `on_answer` never runs.
  virtual void show(MessageDialog dialog, std::function<void(bool accepted)> on_answer) = 0;
};

}  // namespace fw::app
