/*
 * Downloads an installer into a time-named file in the temporary folder. The body is streamed
 * through an InstallerWriter, which writes and hashes the chunks on its own threads, and the
 * resulting hex digest is then compared with the expected one. Each failure comes back as a
 * message prefixed with the step that failed.
 */
#include "native/release-update/installer_download.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "framework/digest/sha256.h"
#include "framework/os/files.h"
#include "native/release-update/installer_writer.h"
#include "native/release-update/release_request.h"

namespace tolvan {
namespace {

// Milliseconds since 1970 by the system clock, 0 for a clock set before.
std::uint64_t milliseconds_since_1970() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A negative count means a clock set before 1970, which is read as 0.
  return since.count() < 0
             ? 0
             : static_cast<std::uint64_t>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// With 12345 milliseconds and kind "deb" the file is "tolvansupport-update-12345.deb" in the
// temporary folder.
std::filesystem::path installer_file(std::string_view kind) {
  return fw::os::temporary_folder() /
         ("tolvansupport-update-" + std::to_string(milliseconds_since_1970()) + "." +
          std::string(kind));
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Only A to Z are lowered, which is enough for hex digests. Any other byte must match exactly,
  // and strings of different lengths never match.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

fw::Error failure(std::string_view step, const std::string& text) {
  return fw::fail(std::string(step) + text);
}

}  // namespace

fw::Result<std::filesystem::path> download_installer(std::string_view url, std::string_view sha256,
                                                     std::string_view format,
                                                     std::chrono::milliseconds deadline) {
  auto client = release_client(deadline);
  if (!client) {
    return failure("Could not initialize download client: ", client.error());
  }
  auto response = get_uncached(*client, url);
  if (!response) {
    return failure("Download request failed: ", response.error());
  }
  // An error status fails here, before any file is created.
  if (auto status = response->error_for_status(); !status) {
    return failure("Download server returned error: ", status.error());
  }
  auto checksum = fw::digest::Sha256::create();
  if (!checksum) {
    return failure("Could not initialize SHA-256 digest: ", checksum.error());
  }
  const std::filesystem::path path = installer_file(installer_kind(url, format));
  auto writer = InstallerWriter::create(path, std::move(*checksum));
  if (!writer) {
    return failure("Failed to create temporary update file: ", writer.error());
  }
  // Each received piece goes to `add`, whose result is returned to `read_body`, so a failed write
  // shows up in the outcome of the transfer.
  const auto received =
      response->read_body([&writer](std::span<const char> chunk) { return (*writer)->add(chunk); });
  // Whatever arrived is written before a broken transfer is reported; a write failure comes
  // first, as its chunk came before the break.
  const auto digest = (*writer)->finish();
  if (!digest) {
    return failure("Failed to write update chunk: ", digest.error());
  }
  if (!received) {
    return failure("Error during download: ", received.error());
  }
  // The digest is compared case-insensitively, so an uppercase `sha256` still matches the
  // lowercase digest. A mismatched file is deleted before the failure is reported.
  if (!equal_ignoring_ascii_case(*digest, sha256)) {
    fw::os::remove_file_quietly(path);
    return fw::fail("Integrity error: checksum mismatch (expected " + std::string(sha256) +
                    ", got " + *digest + ")");
  }
  // On success the verified file stays in the temporary folder for the caller to run.
  return path;
}

}  // namespace tolvan
