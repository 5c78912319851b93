#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace fw::ipc {

// The page's arguments: one parsed JSON value (an object for named arguments), or raw bytes.
using Body = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// The channel through which a page call is answered. Copies share one channel; the first answer
// wins and later ones are ignored. Safe to use from any thread.
class Reply {
 public:
  using Sink = std::function<void(bool ok, std::string payload)>;
  explicit Reply(Sink sink);

  // Resolves the page's promise with a JSON text.
  void resolve(std::string json_text) const;
  // Rejects the page's promise with an error message.
  void reject(std::string message) const;

 private:
  struct Channel;
  std::shared_ptr<Channel> channel_;
};

// "invalid args `<key>` for command `<cmd>`: <reader message>"
std::string invalid_args(std::string_view key, std::string_view command,
                         std::string_view reader_message);

}  // namespace fw::ipc
