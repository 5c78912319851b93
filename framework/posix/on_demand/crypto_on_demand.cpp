// The OpenSSL functions of the SHA-256 digest, each forwarding to OpenSSL's crypto library, which
// is opened on the first of them. Only a download digests, long after start-up.

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include "framework/posix/on_demand/on_demand_library.h"

namespace {

// The library's name carries the version of the headers this is built with, as a link would.
#define FW_TEXT_OF(value) #value
#define FW_SHLIB_VERSION_TEXT(value) FW_TEXT_OF(value)

fw::posix::OnDemandLibrary& libcrypto() {
  static fw::posix::OnDemandLibrary library(
      "libcrypto.so." FW_SHLIB_VERSION_TEXT(OPENSSL_SHLIB_VERSION));
  return library;
}

}  // namespace

// Each function is hidden from the dynamic symbol table, which the program exports: the program's
// own calls come here, while the crypto library's calls of its own functions stay inside it.
extern "C" {

[[gnu::visibility("hidden")]] EVP_MD_CTX* EVP_MD_CTX_new() {
  static const auto real = libcrypto().function<decltype(EVP_MD_CTX_new)>(__func__);
  return real();
}

[[gnu::visibility("hidden")]] void EVP_MD_CTX_free(EVP_MD_CTX* context) {
  static const auto real = libcrypto().function<decltype(EVP_MD_CTX_free)>(__func__);
  real(context);
}

[[gnu::visibility("hidden")]] const EVP_MD* EVP_sha256() {
  static const auto real = libcrypto().function<decltype(EVP_sha256)>(__func__);
  return real();
}

[[gnu::visibility("hidden")]] int EVP_DigestInit_ex(EVP_MD_CTX* context, const EVP_MD* type,
                                                    ENGINE* engine) {
  static const auto real = libcrypto().function<decltype(EVP_DigestInit_ex)>(__func__);
  return real(context, type, engine);
}

[[gnu::visibility("hidden")]] int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data,
                                                   size_t count) {
  static const auto real = libcrypto().function<decltype(EVP_DigestUpdate)>(__func__);
  return real(context, data, count);
}

[[gnu::visibility("hidden")]] int EVP_DigestFinal_ex(EVP_MD_CTX* context, unsigned char* digest,
                                                     unsigned int* size) {
  static const auto real = libcrypto().function<decltype(EVP_DigestFinal_ex)>(__func__);
  return real(context, digest, size);
}

}  // extern "C"
