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

class DialogFacility {
 public:
  virtual ~DialogFacility() = default;
  // Returns at once. The dialog is created on the event-loop thread; a thread of its own waits for
  // the answer and runs `on_answer` there with whether the user accepted.
  virtual void show(MessageDialog dialog, std::function<void(bool accepted)> on_answer) = 0;
};

}  // namespace fw::app
