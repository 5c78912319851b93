#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "framework/base/result.h"

namespace fw::http {

// A body collected in memory up to a limit. The limit holds before a byte is kept: a body that the
// head announces as longer is refused at once, and one that grows past the limit is refused at the
// piece that would cross it, which is not kept. Message: "response body longer than <limit>
// bytes".
class BoundedBody {
 public:
  // Starts a body of at most `limit` bytes; `announced` is the length the head gave, if any.
  static Result<BoundedBody> start(std::optional<std::uint64_t> announced, std::size_t limit);

  Result<void> add(std::span<const char> piece);

  const std::string& text() const { return text_; }
  std::string take() && { return std::move(text_); }

 private:
  explicit BoundedBody(std::size_t limit) : limit_(limit) {}
  Error too_long() const;

  std::size_t limit_;
  std::string text_;
};

}  // namespace fw::http
