#include "native/desktop-clipboard/clipboard_commands.h"

#include <string>
#include <utility>

#include "framework/runtime/runtime.h"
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

// Runs `job` on the blocking pool and answers the page with `to_json` of its value, or with the
// job's message, or with the runtime's text when the job did not end normally.
template <class Job, class ToJson>
void answer_from_blocking(fw::ipc::Reply reply, Job job, ToJson to_json) {
  using Value = std::invoke_result_t<Job&>;
  std::move(fw::runtime::spawn_blocking(std::move(job)))
      .then([reply = std::move(reply), to_json = std::move(to_json)](fw::Result<Value> ended) {
        if (!ended) {
          reply.reject(ended.error());
        } else if (!*ended) {
          reply.reject(ended->error());
        } else {
          reply.resolve(to_json(*ended));
        }
      });
}

}  // namespace

void clipboard_read(fw::app::Call call) {
  auto supplied = supplied_arguments(call.message);
  if (!supplied) {
    call.reply.reject(supplied.error());
    return;
  }
  if (auto gate = ensure_console_origin(*supplied->window); !gate) {
    call.reply.reject(gate.error());
    return;
  }
  answer_from_blocking(
      std::move(call.reply),
      [clipboard = std::move(supplied->clipboard)] { return read_clipboard_blocking(clipboard); },
      [](const fw::Result<Payload>& read) { return serialize_payload(*read); });
}

void clipboard_write(fw::app::Call call) {
  auto supplied = supplied_arguments(call.message);
  if (!supplied) {
    call.reply.reject(supplied.error());
    return;
  }
  auto payload = deserialize_payload(call.message);
  if (!payload) {
    call.reply.reject(payload.error());
    return;
  }
  if (auto gate = ensure_console_origin(*supplied->window); !gate) {
    call.reply.reject(gate.error());
    return;
  }
  answer_from_blocking(
      std::move(call.reply),
      [clipboard = std::move(supplied->clipboard), payload = std::move(*payload)]() mutable {
        return write_clipboard_blocking(std::move(clipboard), std::move(payload));
      },
      [](const fw::Result<void>&) { return std::string("null"); });
}

}  // namespace tolvan
