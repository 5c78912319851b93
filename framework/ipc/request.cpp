/*
 * Reads what a transport delivers for one page call and builds the answer text. parse_envelope
 * reads an outer object whose "request" member is itself JSON text, parses that with
 * parse_request, and then parses "url" as the page address. reply_text wraps a result in the
 * ok/value or ok/error object that the invoke script reads.
 */
#include "framework/ipc/request.h"

#include "framework/json/read.h"

namespace fw::ipc {
namespace {

// The string member `key` of a JSON object, or nothing.
const std::string* string_member(const nlohmann::json& object, const char* key) {
  // The pointer points into object and stays valid only while it lives. A non-object, a missing
  // key or a non-string member all give nullptr.
  if (!object.is_object())
    return nullptr;
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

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
  const std::string* command = string_member(json, "cmd");
  if (!command)
    return fail("malformed page call");
  // The body defaults to an empty object, so a call without arguments arrives as {}.
  Request request{*command, nlohmann::json::object()};
  // "bytes" is checked before "json", so it wins when both are present.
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

Result<Envelope> parse_envelope(std::string_view text) {
  auto read = json::read_strict(text);
  // A text that fails the strict read and one without a string "request" give the same message.
  const std::string* request = read ? string_member(*read, "request") : nullptr;
  if (!request)
    return fail("malformed page call");
  // The call is parsed before the address is looked at, so a malformed call is reported before a
  // missing or bad url.
  FW_TRY(Request parsed, parse_request(*request));
  const std::string* address = string_member(*read, "url");
  if (!address)
    return fail("no page address");
  FW_TRY(url::Url page_url, url::Url::parse(*address));
  return Envelope{std::move(parsed), std::move(page_url)};
}

// On success payload is pasted in verbatim and must already be JSON text, e.g. "[1,2]" gives
// {"ok":true,"value":[1,2]}. An error is escaped as a JSON string instead.
std::string reply_text(bool ok, const std::string& payload) {
  if (ok)
    return "{\"ok\":true,\"value\":" + payload + "}";
  return "{\"ok\":false,\"error\":" + nlohmann::json(payload).dump() + "}";
}

}  // namespace fw::ipc
