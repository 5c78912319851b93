/*
 * Wraps a POSIX descriptor in OutputFile: create opens or truncates a file for writing with
 * close-on-exec, write_all hands chunks of at most 64 KiB to the shared write_all loop and retries
 * interrupted writes, and moves pass the descriptor along so that only one object closes it. Also
 * removes files while ignoring errors and picks the temporary folder from TMPDIR.
 */
#include "framework/os/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "framework/os/os_error.h"
#include "framework/os/write_all.h"

namespace fw::os {
namespace {

// Bytes per write call. Linux takes a larger write into larger page-cache pages, and writes of
// 256 KiB and more were measured up to four times slower per byte than writes of 64 KiB.
constexpr std::size_t kWriteSize = 64 * 1024;

// Handles are held as std::intptr_t; on this platform each one is a descriptor.
int descriptor_of(std::intptr_t handle) {
  return static_cast<int>(handle);
}

}  // namespace

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of programs started later; the 0666 mode is further reduced
  // by the umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return fail(error_text(errno));
  return OutputFile(fd);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

Result<void> OutputFile::write_all(std::span<const char> bytes) {
  const int fd = descriptor_of(handle_);
  return os::write_all(bytes, [fd](std::span<const char> rest) -> Result<std::size_t> {
    while (true) {
      const ssize_t written = ::write(fd, rest.data(), std::min(rest.size(), kWriteSize));
      if (written >= 0)
        return static_cast<std::size_t>(written);
      if (errno != EINTR)
        return fail(error_text(errno));
    }
  });
}

void OutputFile::close() {
  if (is_open())
    ::close(descriptor_of(std::exchange(handle_, kNoHandle)));
}

void remove_file_quietly(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

std::filesystem::path temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR is treated as unset.
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace fw::os
