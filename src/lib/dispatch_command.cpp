#include "src/lib/dispatch_command.h"

#include <string_view>

#include "native/desktop-clipboard/clipboard_commands.h"

namespace tolvan {

bool dispatch_command(fw::app::Call call) {
  using Body = void (*)(fw::app::Call);
  Body body = nullptr;
  const std::string_view name = call.message.command;
  if (name == "clipboard_read") {
    body = clipboard_read;
  } else if (name == "clipboard_write") {
    body = clipboard_write;
  } else {
    return false;
  }
  // The body hands the call to a detached job and returns at once.
  body(std::move(call));
  return true;
}

}  // namespace tolvan
