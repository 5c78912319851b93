/*
 * Checks Sha256 against known digests. Also checks that feeding input in pieces, including an
 * empty piece, gives the same digest as feeding it whole.
 */
#include "framework/digest/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace fw::digest {
namespace {

// Creates a fresh digest for each call, so each expectation digests only its own pieces.
std::string digest_of(std::initializer_list<std::string_view> pieces) {
  auto sha = Sha256::create();
  EXPECT_TRUE(sha.ok());
  for (std::string_view piece : pieces) {
    sha->update(piece);
  }
  return sha->finish_hex();
}

// Published test vectors (FIPS 180-2 examples).
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(digest_of({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digest_of({"abc"}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest_of({"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"}),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, PiecesDigestLikeTheWhole) {
  EXPECT_EQ(digest_of({"ab", "", "c"}), digest_of({"abc"}));
}

}  // namespace
}  // namespace fw::digest
