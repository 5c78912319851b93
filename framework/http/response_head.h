#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/http/client.h"

namespace fw::http {

// The head of a response, put together from its lines as they arrive: the status line, the
// header fields and the blank line that ends it. An interim answer (1xx) is dropped with its
// fields when the final answer's status line comes.
class ResponseHead {
 public:
  // Takes one line as received, with or without its line ending.
  void add_line(std::string_view line);

  // Whether the blank line after a final answer (status 200 or more) has arrived.
  bool complete() const { return complete_; }
  // The status code of the latest status line, 0 before one.
  int status() const { return status_; }
  const std::vector<Header>& headers() const { return headers_; }

  // The body length the head announces: the first Content-Length field as a decimal number
  // (saturated at the largest 64-bit value), nothing when there is none, when it is no number, or
  // when a Transfer-Encoding field frames the body instead.
  std::optional<std::uint64_t> announced_length() const;

 private:
  int status_ = 0;
  std::vector<Header> headers_;
  bool complete_ = false;
};

}  // namespace fw::http
