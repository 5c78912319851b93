// libFuzzer target for the decoder of the launch record that a second instance hands over: the
// frame header, then the payload. A record that decodes encodes back to the same frame.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/posix/single_instance_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  const auto announced = fw::posix::launch_payload_size(frame);
  if (!announced)
    return 0;
  if (*announced > fw::posix::max_launch_payload)
    std::abort();
  const std::string_view payload =
      frame.substr(fw::posix::launch_header_size).substr(0, *announced);
  const auto launch = fw::posix::decode_launch_payload(payload);
  if (!launch)
    return 0;
  const auto again = fw::posix::encode_launch(*launch);
  if (!again || again->substr(fw::posix::launch_header_size) != payload)
    std::abort();
  return 0;
}
