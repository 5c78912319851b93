#include "native/desktop-auth/native_auth_payload.h"

#include <nlohmann/json.hpp>

namespace tolvan {

NativeAuthPayload NativeAuthPayload::with_code(std::string code) {
  return NativeAuthPayload(true, std::move(code));
}

NativeAuthPayload NativeAuthPayload::with_error(std::string_view error_code) {
  return NativeAuthPayload(false, std::string(error_code));
}

std::string NativeAuthPayload::to_json() const {
  nlohmann::json object = nlohmann::json::object();
  object[std::string(member())] = value_;
  // Replacing invalid UTF-8 keeps the writer from throwing; a checked code is plain ASCII anyway.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tolvan
