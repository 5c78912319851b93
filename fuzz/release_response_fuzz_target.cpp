// libFuzzer target for how an update check reads the release host's answer, short of the socket:
// the response head from its lines as the HTTPS client receives them, the status judgement, the
// body collected up to a bound from pieces of any size, and the manifest read from it.
//
// Input: head lines up to the first empty line, then one byte that sets the size of the body
// pieces (1 to 256 bytes), then the body. Besides not crashing: a head is complete only after a
// final status; a failing status is exactly 400 to 599; a body is refused exactly when the head
// announces more than the bound or more than the bound arrives, and a taken body is exactly what
// arrived.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/http/bounded_body.h"
#include "framework/http/response_head.h"
#include "framework/http/status_error.h"
#include "native/release-update/build_target.h"
#include "native/release-update/manifest_reader.h"
#include "native/release-update/release_validation.h"

namespace {

// Small, so that inputs reach it; the check's own bound is the same code with a larger number.
constexpr std::size_t kBodyLimit = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  fw::http::ResponseHead head;
  bool ended = false;
  while (!input.empty() && !head.complete()) {
    const std::size_t end = input.find('\n');
    const std::string_view line = end == std::string_view::npos ? input : input.substr(0, end + 1);
    input.remove_prefix(line.size());
    head.add_line(line);
    ended = line == "\n" || line == "\r\n";
  }
  if (!head.complete()) {
    return 0;
  }
  if (!ended || head.status() < 200) {
    std::abort();
  }
  const bool failing = fw::http::status_error(head.status(), "https://h/m").has_value();
  if (failing != (head.status() >= 400 && head.status() <= 599)) {
    std::abort();
  }
  if (input.empty()) {
    return 0;
  }
  const std::size_t piece_size = static_cast<std::uint8_t>(input[0]) + std::size_t{1};
  const std::string_view body = input.substr(1);

  const auto announced = head.announced_length();
  auto collected = fw::http::BoundedBody::start(announced, kBodyLimit);
  if (collected.ok() == (announced && *announced > kBodyLimit)) {
    std::abort();
  }
  if (!collected) {
    return 0;
  }
  std::size_t arrived = 0;
  for (std::string_view rest = body; !rest.empty();) {
    const std::string_view piece = rest.substr(0, piece_size);
    rest.remove_prefix(piece.size());
    if (!collected->add(piece)) {
      if (arrived + piece.size() <= kBodyLimit) {
        std::abort();
      }
      return 0;
    }
    arrived += piece.size();
  }
  if (collected->text() != body) {
    std::abort();
  }
  auto manifest = tolvan::parse_manifest_bytes(collected->text());
  if (manifest) {
    (void)tolvan::validate_release_manifest(std::move(*manifest), tolvan::installed_version,
                                            tolvan::platform_key, tolvan::processor_name);
  }
  return 0;
}
