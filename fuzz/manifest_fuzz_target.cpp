// libFuzzer target for the release manifest reader. Besides not crashing: a body that reads
// reads the same with whitespace after it and fails with any other byte after it, and the
// validation of what was read always ends in one of its outcomes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/release-update/build_target.h"
#include "native/release-update/manifest_reader.h"
#include "native/release-update/release_validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  auto manifest = tolvan::parse_manifest_bytes(body);
  if (!manifest) {
    return 0;
  }
  const auto spaced = tolvan::parse_manifest_bytes(body + " \r\n\t");
  if (!spaced || !(*spaced == *manifest)) {
    std::abort();
  }
  constexpr std::string_view kTrailing[] = {"x", std::string_view("\0", 1), "{}", "0"};
  for (std::string_view trailing : kTrailing) {
    if (tolvan::parse_manifest_bytes(body + std::string(trailing))) {
      std::abort();
    }
  }
  (void)tolvan::validate_release_manifest(std::move(*manifest), tolvan::installed_version, "linux",
                                          "x86_64");
  return 0;
}
