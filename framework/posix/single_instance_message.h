#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::posix {

// What one launch of the program hands to the instance that is already running.
struct LaunchRecord {
  std::vector<std::string> args;  // the command line, program path first
  std::string cwd;

  friend bool operator==(const LaunchRecord&, const LaunchRecord&) = default;
};

// The hand-over between two processes of one application. The newcomer sends one frame: the
// 4-byte mark "FWLR", the payload length as 32-bit little-endian, then the payload, a sequence
// of fields (32-bit little-endian length, then the bytes): the working directory first, then the
// arguments. The running instance answers one byte when it has taken the record over and one
// more once its handler has run.
inline constexpr std::size_t launch_header_size = 8;
inline constexpr std::size_t max_launch_payload = 1024 * 1024;
inline constexpr char reply_received = 'R';
inline constexpr char reply_done = 'D';

// The whole frame, or an error when the record does not fit the size cap.
Result<std::string> encode_launch(const LaunchRecord& launch);

// The payload length announced by a frame's first `launch_header_size` bytes, or an error when
// the bytes are not our mark or announce more than the cap.
Result<std::size_t> launch_payload_size(std::string_view header);

Result<LaunchRecord> decode_launch_payload(std::string_view payload);

}  // namespace fw::posix
