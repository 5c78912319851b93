// libFuzzer target for the Payload reader, on JSON as the page-call parser reads it. A Payload
// that is read back from its own JSON is the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "framework/app/builder.h"
#include "framework/json/read.h"
#include "framework/testing/test_backend.h"
#include "native/desktop-clipboard/payload.h"

namespace {

fw::app::Message message_with(nlohmann::json payload) {
  static const fw::app::App app =
      fw::app::Builder(std::make_unique<fw::testing::TestBackend>()).build({}).value();
  nlohmann::json args = nlohmann::json::object();
  args["payload"] = std::move(payload);
  return fw::app::Message{"clipboard_write", std::move(args), nullptr, app};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = fw::json::read_strict(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json)
    return 0;
  const auto payload = tolvan::deserialize_payload(message_with(std::move(*json)));
  if (!payload) {
    if (!payload.error().starts_with("invalid args `payload` for command `clipboard_write`: "))
      std::abort();
    return 0;
  }
  auto written = fw::json::read_strict(tolvan::serialize_payload(*payload));
  if (!written)
    std::abort();
  const auto again = tolvan::deserialize_payload(message_with(std::move(*written)));
  if (!again || !(*again == *payload))
    std::abort();
  return 0;
}
