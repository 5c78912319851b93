// libFuzzer target for the page-call readers (the envelope and the request): a call is one JSON
// object with a string `cmd` and nothing after it; its arguments never nest deeper than the limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/ipc/request.h"
#include "framework/json/read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The transport's envelope around a call is read the same strict way.
  (void)fw::ipc::parse_envelope(text);
  const auto request = fw::ipc::parse_request(text);
  if (!request)
    return 0;
  // Whatever the parser took is itself one strictly read JSON value.
  if (!fw::json::read_strict(text) || text.find('\0') != std::string_view::npos)
    std::abort();
  if (const auto* json = std::get_if<nlohmann::json>(&request->body)) {
    // Copying and writing the arguments is safe: they are shallow enough.
    const nlohmann::json copy = *json;
    volatile std::size_t written = copy.dump().size();
    (void)written;
  }
  return 0;
}
