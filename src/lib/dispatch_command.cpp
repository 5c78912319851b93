#include "src/lib/dispatch_command.h"

#include <string_view>

#include "framework/runtime/runtime.h"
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
  // The handle is dropped at once: the task runs detached.
  (void)fw::runtime::Runtime::global().spawn(
      [body, call = std::move(call)]() mutable { body(std::move(call)); });
  return true;
}

}  // namespace tolvan
