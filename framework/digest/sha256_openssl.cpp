/*
 * Implements Sha256 on OpenSSL's EVP digest interface. create allocates and initialises a context,
 * update feeds bytes into it, and finish_hex finalises it and spells the digest in lowercase
 * hexadecimal.
 */
#include <openssl/evp.h>

#include "framework/digest/sha256.h"

namespace fw::digest {

struct Sha256::State {
  struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, ContextFree> context;
};

Result<Sha256> Sha256::create() {
  auto state = std::make_unique<State>(State{{EVP_MD_CTX_new(), {}}});
  // A null context from allocation and a failed initialisation end in the same error. The
  // unique_ptr frees any context that was already made.
  if (!state->context || EVP_DigestInit_ex(state->context.get(), EVP_sha256(), nullptr) != 1) {
    return fail("SHA-256 is not available");
  }
  return Sha256(std::move(state));
}

Sha256::Sha256(std::unique_ptr<State> state) : state_(std::move(state)) {}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::span<const char> bytes) {
  EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size());
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context.get(), digest, &length);
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // The high nibble comes first: byte 0xa5 gives "a5".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace fw::digest
