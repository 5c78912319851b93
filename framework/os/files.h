#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "framework/base/result.h"

namespace fw::os {

// A file created for writing, for example a downloaded program: bytes written as given, never
// handed to programs this process starts. Closed once, by close() or when its owner goes.
class OutputFile {
 public:
  // Creates `path`, or truncates the file there, readable and writable as the user's defaults
  // allow. Fails with the system's text.
  static Result<OutputFile> create(const std::filesystem::path& path);

  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { close(); }

  bool is_open() const { return handle_ != kNoHandle; }
  // Writes every byte, going on after a partial write. Fails with the system's text, or with
  // "failed to write whole buffer" when the system takes no bytes at all.
  Result<void> write_all(std::span<const char> bytes);
  void close();

 private:
  // The platform's handle for an open file; it fits in a pointer-sized integer everywhere.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kNoHandle = -1;

  explicit OutputFile(NativeHandle handle) : handle_(handle) {}
  NativeHandle handle_ = kNoHandle;
};

// Deletes the file at `path`; a failure, a missing file included, is ignored.
void remove_file_quietly(const std::filesystem::path& path) noexcept;

// The user's temporary folder.
std::filesystem::path temporary_folder();

}  // namespace fw::os
