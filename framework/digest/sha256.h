#pragma once

#include <memory>
#include <span>
#include <string>

#include "framework/base/result.h"

namespace fw::digest {

// A running SHA-256 digest, computed by the system's cryptographic library.
class Sha256 {
 public:
  static Result<Sha256> create();

  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::span<const char> bytes);
  // The digest of every byte given so far, as 64 lowercase hexadecimal digits. Ends the digest.
  std::string finish_hex();

 private:
  struct State;
  explicit Sha256(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace fw::digest
