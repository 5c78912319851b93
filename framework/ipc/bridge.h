#pragma once

#include <string_view>

#include "framework/app/app_core.h"
#include "framework/ipc/access.h"
#include "framework/ipc/call.h"

namespace fw::ipc {

// A page call as its transport carries it: {"cmd": <name>, "json": <value>} or
// {"cmd": <name>, "bytes": [<byte>, ...]}, read strictly (framework/json/read.h): one JSON value
// and nothing after it, nested at most json::kMaxNesting levels.
struct Request {
  std::string command;
  Body body;
};

Result<Request> parse_request(std::string_view text);

// Judges a page call and routes it: refused calls are answered with the framework's not-allowed
// error before any handler runs; the framework's own modules are served here; the program's
// commands go to its command handler. Event-loop thread only.
void handle_request(app::AppCore& core, const app::WindowHandle& window, const PageOrigin& page,
                    Request request, Reply reply);

std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);

}  // namespace fw::ipc
