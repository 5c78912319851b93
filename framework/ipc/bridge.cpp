/*
 * Parses a page call's JSON into a Request and routes it. handle_request asks the core's access
 * policy first. It then serves commands under the "event." prefix through EventHub and rejects any
 * other dotted name as not found. Remaining commands are handed to the program's handler.
 * not_allowed_error and not_found_error build the rejection texts.
 */
#include "framework/ipc/bridge.h"

#include "framework/ipc/event_hub.h"
#include "framework/json/read.h"

namespace fw::ipc {
namespace {

constexpr std::string_view event_module_prefix = "event.";

}  // namespace

std::string not_allowed_error(std::string_view command) {
  return "command " + std::string(command) + " not allowed for this page";
}

std::string not_found_error(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

Result<Request> parse_request(std::string_view text) {
  auto read = json::read_strict(text);
  if (!read)
    return fail("malformed page call: " + read.error());
  nlohmann::json& json = *read;
  // The value must be an object with a string "cmd"; anything else is malformed.
  if (!json.is_object() || !json.contains("cmd") || !json["cmd"].is_string()) {
    return fail("malformed page call");
  }
  // The body defaults to an empty object, so a call without arguments reaches its handler with {}.
  Request request{json["cmd"].get<std::string>(), nlohmann::json::object()};
  // "bytes" is looked at before "json", so it wins when both are present.
  if (auto bytes = json.find("bytes"); bytes != json.end()) {
    if (!bytes->is_array())
      return fail("malformed page call");
    std::vector<std::uint8_t> body;
    body.reserve(bytes->size());
    for (const auto& b : *bytes) {
      // is_number_unsigned rejects negative and fractional numbers; the bound rejects anything
      // above 255.
      if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255)
        return fail("malformed page call");
      body.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    request.body = std::move(body);
  } else if (auto args = json.find("json"); args != json.end()) {
    request.body = std::move(*args);
  }
  return request;
}

void handle_request(app::AppCore& core, const app::WindowHandle& window, const PageOrigin& page,
                    Request request, Reply reply) {
  // With no policy installed, every call is refused.
  auto matched = core.context.access ? core.context.access(request.command, window->label(), page)
                                     : std::nullopt;
  if (!matched) {
    reply.reject(not_allowed_error(request.command));
    return;
  }
  if (request.command.starts_with(event_module_prefix)) {
    // A byte body gives the event module null arguments.
    const auto* args = std::get_if<nlohmann::json>(&request.body);
    auto result = EventHub::of(core).serve(
        core, window->label(), std::string_view(request.command).substr(event_module_prefix.size()),
        args ? *args : nlohmann::json());
    if (result) {
      reply.resolve(result->dump());
    } else {
      reply.reject(result.error());
    }
    return;
  }
  // Reached only after the event prefix has been ruled out, so this catches every other dotted
  // name.
  if (request.command.find('.') != std::string::npos) {
    // A framework module command this back end does not serve.
    reply.reject(not_found_error(request.command));
    return;
  }
  // The Reply copied into the Call shares its channel with this one. Only the first of a handler's
  // answer and the not-found rejection below reaches the page.
  Call call{Message{std::move(request.command), std::move(request.body), window, core.handle()},
            reply, std::move(*matched)};
  // Copied before call is moved away, for the rejection message.
  const std::string command = call.message.command;
  if (!core.invoke_handler(std::move(call)))
    reply.reject(not_found_error(command));
}

}  // namespace fw::ipc
