/*
 * Drives BoundedBody through a table with a limit of 8 bytes. Each case starts a body with its
 * announced length and feeds pieces until one is refused. It then checks the error text, the text
 * kept and how many pieces got in.
 */
#include "framework/http/bounded_body.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fw::http {
namespace {

struct BodyCase {
  const char* name;
  std::optional<std::uint64_t> announced;
  std::vector<std::string> pieces;
  // The pieces taken before the refusal; all of them when nothing is refused.
  std::size_t taken;
  bool refused;
};

TEST(BoundedBody, KeepsAtMostTheLimit) {
  constexpr std::size_t kLimit = 8;
  const BodyCase cases[] = {
      {"Empty", std::nullopt, {}, 0, false},
      {"UpToTheLimit", std::nullopt, {"abc", "defgh"}, 2, false},
      {"OneByteOver", std::nullopt, {"abc", "defgh", "i"}, 2, true},
      {"OnePieceOver", std::nullopt, {"abcdefghi"}, 0, true},
      {"EmptyPiecesAtTheLimit", std::nullopt, {"abcdefgh", "", ""}, 3, false},
      {"AnnouncedAtTheLimit", 8, {"abcdefgh"}, 1, false},
      {"AnnouncedOver", 9, {}, 0, true},
      {"AnnouncedHuge", 1ull << 62, {}, 0, true},
      // The announcement only reserves room; the pieces decide.
      {"AnnouncedShorterThanSent", 2, {"abcdefgh", "i"}, 1, true},
  };
  for (const BodyCase& c : cases) {
    auto body = BoundedBody::start(c.announced, kLimit);
    std::string expected;
    std::size_t taken = 0;
    // A start refused for its announced length counts as refused before any piece. For example,
    // AnnouncedOver announces 9 bytes against the limit of 8.
    bool refused = !body.ok();
    for (const std::string& piece : c.pieces) {
      if (refused) {
        break;
      }
      auto added = body->add(piece);
      refused = !added.ok();
      if (refused) {
        EXPECT_EQ(added.error(), "response body longer than 8 bytes") << c.name;
        break;
      }
      expected += piece;
      ++taken;
    }
    if (!body.ok()) {
      EXPECT_EQ(body.error(), "response body longer than 8 bytes") << c.name;
    } else {
      // After a refused piece the text must still equal the accepted pieces alone. In OneByteOver
      // "abcdefgh" stays and "i" leaves no trace.
      EXPECT_EQ(body->text(), expected) << c.name;
      EXPECT_LE(body->text().size(), kLimit) << c.name;
    }
    EXPECT_EQ(refused, c.refused) << c.name;
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

}  // namespace
}  // namespace fw::http
