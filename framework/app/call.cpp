/*
 * Looks up one named argument of a page call and returns a pointer into the message's JSON body.
 */
#include "framework/app/call.h"

namespace fw::app {

Result<const nlohmann::json*> argument(const Message& message, std::string_view key) {
  const std::string prefix = "command " + message.command;
  if (std::holds_alternative<std::vector<std::uint8_t>>(message.body)) {
    return fail(prefix + " expected a value for key " + std::string(key) +
                " but the IPC call used a bytes payload");
  }
  const auto& json = std::get<nlohmann::json>(message.body);
  // A body that is not an object, such as an array or null, gives the same missing-key error as an
  // absent key.
  if (json.is_object()) {
    if (auto it = json.find(key); it != json.end())
      return &*it;
  }
  return fail(prefix + " missing required key " + std::string(key));
}

}  // namespace fw::app
