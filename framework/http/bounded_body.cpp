#include "framework/http/bounded_body.h"

#include <utility>

namespace fw::http {

Result<BoundedBody> BoundedBody::start(std::optional<std::uint64_t> announced, std::size_t limit) {
  BoundedBody body(limit);
  if (announced) {
    if (*announced > limit) {
      return body.too_long();
    }
    // The whole body in one allocation, none of it touched before it arrives.
    body.text_.reserve(static_cast<std::size_t>(*announced));
  }
  return body;
}

Result<void> BoundedBody::add(std::span<const char> piece) {
  if (piece.size() > limit_ - text_.size()) {
    return too_long();
  }
  text_.append(piece.data(), piece.size());
  return success();
}

Error BoundedBody::too_long() const {
  return fail("response body longer than " + std::to_string(limit_) + " bytes");
}

}  // namespace fw::http
