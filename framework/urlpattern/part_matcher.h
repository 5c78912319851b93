#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/urlpattern/capture.h"
#include "framework/urlpattern/part.h"

namespace fw::urlpattern {

// Matches a whole input against parts without regular-expression groups, with the result the
// generated regular expression gives (same captures), in time linear in the input and without
// recursion over it. Runs as a Pike VM over a small program compiled from the parts; its thread
// lists live in storage of the calling thread that is reused from match to match, so a match
// allocates nothing once a thread has matched a pattern of the same size.
class PartMatcher {
 public:
  // `parts` must hold no PartType::Regexp part.
  PartMatcher(const PartList& parts, const Options& options);

  // Whether the whole input matches; `captures` is empty or holds one entry per group.
  bool match(std::string_view input, std::span<Capture> captures) const;

 private:
  enum class Op : std::uint8_t { Char, AnyExcept, AnyButLineEnd, Split, Jump, Save, Match };
  struct Inst {
    Op op;
    char c = 0;           // Char: the code unit (folded when case is ignored); AnyExcept: delimiter
    bool has_c = false;   // AnyExcept: whether there is a delimiter
    std::uint32_t x = 0;  // Split: preferred branch; Jump: target; Save: slot
    std::uint32_t y = 0;  // Split: other branch
  };

  std::uint32_t emit(Inst inst);
  void emit_text(std::string_view text);
  void emit_group_body(const Part& part);
  void emit_part(const Part& part, std::uint32_t group);
  void patch_split(std::uint32_t at, std::uint32_t x, std::uint32_t y);

  std::vector<Inst> program_;
  std::uint32_t groups_ = 0;
  bool ignore_case_ = false;
  std::string delimiter_;
};

}  // namespace fw::urlpattern
