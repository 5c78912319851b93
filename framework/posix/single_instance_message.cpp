/*
 * Encodes and decodes the launch frame. encode_launch sizes the payload first to enforce the cap,
 * then writes the mark, the length and the fields. The listener passes the 8-byte header to
 * launch_payload_size to learn how much more to read, and the rest to decode_launch_payload.
 */
#include "framework/posix/single_instance_message.h"

#include <cstdint>

namespace fw::posix {
namespace {

constexpr std::string_view frame_mark = "FWLR";

// Least significant byte first, so 0x0102 becomes the bytes 02 01 00 00.
void append_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>(value >> shift));
}

std::uint32_t read_u32(std::string_view bytes) {
  std::uint32_t value = 0;
  // Reads bytes[3] down to bytes[0], so the first byte lands lowest, mirroring append_u32.
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

void append_field(std::string& out, std::string_view field) {
  append_u32(out, static_cast<std::uint32_t>(field.size()));
  out.append(field);
}

}  // namespace

Result<std::string> encode_launch(const LaunchRecord& launch) {
  // Each field costs 4 length bytes plus its contents: cwd "/h" with args {"a","bc"} gives 6+5+6 =
  // 17.
  std::size_t payload_size = 4 + launch.cwd.size();
  for (const auto& arg : launch.args)
    payload_size += 4 + arg.size();
  if (payload_size > max_launch_payload)
    return fail("launch record too large");

  std::string frame(frame_mark);
  append_u32(frame, static_cast<std::uint32_t>(payload_size));
  append_field(frame, launch.cwd);
  for (const auto& arg : launch.args)
    append_field(frame, arg);
  return frame;
}

Result<std::size_t> launch_payload_size(std::string_view header) {
  if (header.size() < launch_header_size || header.substr(0, 4) != frame_mark) {
    return fail("not a launch record");
  }
  const std::uint32_t size = read_u32(header.substr(4));
  if (size > max_launch_payload)
    return fail("launch record too large");
  return std::size_t{size};
}

Result<LaunchRecord> decode_launch_payload(std::string_view payload) {
  LaunchRecord launch;
  bool have_cwd = false;
  while (!payload.empty()) {
    if (payload.size() < 4)
      return fail("truncated field length");
    const std::uint32_t size = read_u32(payload);
    payload.remove_prefix(4);
    // Comparing with the bytes that remain, instead of adding to an offset, keeps a huge declared
    // length from overflowing.
    if (size > payload.size())
      return fail("field runs past the record");
    std::string field(payload.substr(0, size));
    payload.remove_prefix(size);
    // The first field is always the working directory, even when empty; every later field is an
    // argument.
    if (have_cwd) {
      launch.args.push_back(std::move(field));
    } else {
      launch.cwd = std::move(field);
      have_cwd = true;
    }
  }
  if (!have_cwd)
    return fail("empty launch record");
  return launch;
}

}  // namespace fw::posix
