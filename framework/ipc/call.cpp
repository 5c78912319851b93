/*
 * Implements Reply as a handle to one shared Channel holding the sink and an answered flag.
 * resolve and reject both pass through that flag, so across all copies and threads only the first
 * answer reaches the sink. invalid_args builds the standard argument error text.
 */
#include "framework/ipc/call.h"

#include <atomic>

namespace fw::ipc {

struct Reply::Channel {
  Sink sink;
  // exchange(true) returns the previous value, so exactly one caller ever sees false and calls the
  // sink.
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : channel_(std::make_shared<Channel>()) {
  channel_->sink = std::move(sink);
}

void Reply::resolve(std::string json_text) const {
  if (!channel_->answered.exchange(true))
    channel_->sink(true, std::move(json_text));
}

void Reply::reject(std::string message) const {
  if (!channel_->answered.exchange(true))
    channel_->sink(false, std::move(message));
}

std::string invalid_args(std::string_view key, std::string_view command,
                         std::string_view reader_message) {
  // For example, key "path", command "read" and message "expected string" give "invalid args
  // `path` for command `read`: expected string".
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reader_message);
  return text;
}

}  // namespace fw::ipc
