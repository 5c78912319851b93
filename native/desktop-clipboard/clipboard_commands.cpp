/*
 * The two clipboard page commands. Each passes its reply and message to answer_from_blocking_pool.
 * Inside that job, the message yields the web-view window and the managed DesktopClipboard. The
 * caller is then checked with ensure_console_origin, and the locked clipboard work runs. Any
 * failure along the way becomes the page's rejection text; success resolves with a JSON text.
 */
#include "native/desktop-clipboard/clipboard_commands.h"

#include <string>
#include <utility>

#include "native/desktop-clipboard/blocking_answer.h"
#include "native/desktop-clipboard/clipboard_jobs.h"
#include "native/desktop-clipboard/console_origin.h"
#include "native/desktop-clipboard/desktop_clipboard.h"
#include "native/desktop-clipboard/payload.h"

namespace tolvan {
namespace {

// The arguments the framework supplies to both commands.
struct Supplied {
  fw::app::WindowHandle window;
  DesktopClipboard clipboard;
};

// Fails when the call came from no web-view window or when DesktopClipboard is not managed state.
// Otherwise it returns a copy of the handle, which shares the one clipboard state.
fw::Result<Supplied> supplied_arguments(const fw::app::Message& message) {
  if (message.window == nullptr) {
    return fw::fail("command " + message.command + " was not called from a web-view window");
  }
  auto state = message.app.state<DesktopClipboard>();
  if (state == nullptr) {
    return fw::fail("command " + message.command + " needs the managed state DesktopClipboard");
  }
  return Supplied{message.window, *state};
}

}  // namespace

void clipboard_read(fw::app::Call call) {
  answer_from_blocking_pool(
      std::move(call.reply), [message = std::move(call.message)]() -> fw::Result<std::string> {
        FW_TRY(Supplied supplied, supplied_arguments(message));
        // The origin is checked before any clipboard access, so a refused caller never triggers a
        // backend read.
        FW_CHECK(ensure_console_origin(*supplied.window));
        FW_TRY(Payload payload, read_clipboard_blocking(std::move(supplied.clipboard)));
        return serialize_payload(payload);
      });
}

void clipboard_write(fw::app::Call call) {
  answer_from_blocking_pool(
      std::move(call.reply),
      [message = std::move(call.message)]() mutable -> fw::Result<std::string> {
        FW_TRY(Supplied supplied, supplied_arguments(message));
        // The payload is parsed before the origin check, so a malformed argument is reported even
        // from a refused page.
        FW_TRY(Payload payload, deserialize_payload(message));
        // The page's JSON holds a second copy of an image's text: not kept for the clipboard work.
        message.body = fw::ipc::Body();
        FW_CHECK(ensure_console_origin(*supplied.window));
        FW_CHECK(write_clipboard_blocking(std::move(supplied.clipboard), std::move(payload)));
        // The JSON text "null", so the page's promise resolves with null.
        return std::string("null");
      });
}

}  // namespace tolvan
