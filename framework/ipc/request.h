#pragma once

#include <string>
#include <string_view>

#include "framework/base/result.h"
#include "framework/ipc/call.h"
#include "framework/url/url.h"

namespace fw::ipc {

// A page call as its transport carries it: {"cmd": <name>, "json": <value>} or
// {"cmd": <name>, "bytes": [<byte>, ...]}, read strictly (framework/json/read.h): one JSON value
// and nothing after it, nested at most json::kMaxNesting levels.
struct Request {
  std::string command;
  Body body;
};

Result<Request> parse_request(std::string_view text);

// What a back end's transport hands over for one call: the call's text as the invoke function
// wrote it and the address of the document that sent it, as the engine's side of the transport
// saw it: {"request": <string>, "url": <string>}.
struct Envelope {
  Request request;
  url::Url page_url;
};

Result<Envelope> parse_envelope(std::string_view text);

// The answer the transport hands back to the page: {"ok":true,"value":<payload>} for a JSON text
// `payload`, or {"ok":false,"error":<payload as a string>}.
std::string reply_text(bool ok, const std::string& payload);

std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);

}  // namespace fw::ipc
