#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/urlpattern/ascii.h"
#include "framework/urlpattern/capture.h"
#include "framework/urlpattern/part.h"

namespace fw::urlpattern {

// Matches the shapes of pattern where every group has exactly one place it can end, so no
// search is needed: fixed text, segment wildcards each followed by the delimiter or by the end,
// and one full wildcard with at most fixed text after it ("/session/:id/*", ":tenant.example.com",
// "/files/*.txt"). Gives what the generated regular expression gives, in one pass over the input
// and without allocating. Immutable; safe to share between threads.
class DirectMatcher {
 public:
  // Nothing when `parts` have another shape (modifiers, regular-expression groups, a segment
  // wildcard that some other text follows, wildcards back to back).
  static std::optional<DirectMatcher> compile(const PartList& parts, const Options& options);

  // Whether the whole input matches; `captures` is empty or holds one entry per group. The two
  // shapes most components have are matched here, inline.
  bool match(std::string_view input, std::span<Capture> captures) const {
    switch (shape_) {
      case Shape::Text:
        return text_matches(text_, input) && input.size() == text_.size();
      case Shape::TextThenRest:
        if (!text_matches(text_, input) || has_line_end(input.substr(text_.size())))
          return false;
        if (!captures.empty())
          captures[0] = {text_.size(), input.size()};
        return true;
      case Shape::Steps:
        break;
    }
    return match_steps(input, captures);
  }

 private:
  enum class Shape : std::uint8_t {
    Text,          // fixed text only, maybe none
    TextThenRest,  // fixed text, maybe none, then a full wildcard
    Steps,         // anything else: `items_` in turn
  };
  enum class Step : std::uint8_t { Text, Segment, Rest };
  struct Item {
    Step step;
    std::uint32_t at = 0;    // Text: offset into text_; Segment, Rest: group number
    std::uint32_t size = 0;  // Text: length
  };

  DirectMatcher() = default;
  void add_text(std::string_view text);
  void add_group(Step step, std::uint32_t group);
  bool has_valid_shape() const;
  Shape shape() const;
  bool match_steps(std::string_view input, std::span<Capture> captures) const;
  // Whether `input` begins with `text`, which is folded when case is ignored.
  bool text_matches(std::string_view text, std::string_view input) const {
    if (input.size() < text.size())
      return false;
    if (!ignore_case_)
      return input.compare(0, text.size(), text) == 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (fold_ascii(input[i]) != text[i])
        return false;
    }
    return true;
  }

  Shape shape_ = Shape::Steps;
  std::vector<Item> items_;
  std::string text_;  // the fixed text of every Text item, folded when case is ignored
  char delimiter_ = 0;
  bool ignore_case_ = false;
};

}  // namespace fw::urlpattern
