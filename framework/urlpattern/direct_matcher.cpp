#include "framework/urlpattern/direct_matcher.h"

namespace fw::urlpattern {
namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<DirectMatcher> DirectMatcher::compile(const PartList& parts, const Options& options) {
  DirectMatcher m;
  m.ignore_case_ = options.ignore_case;
  // A letter as delimiter could also end a segment in its other case, where folded fixed text
  // follows: only other delimiters leave a segment one place to end.
  if (options.delimiter.size() == 1 && !is_ascii_letter(options.delimiter[0]))
    m.delimiter_ = options.delimiter[0];
  std::uint32_t group = 0;
  for (const Part& part : parts) {
    if (part.modifier != Modifier::None)
      return std::nullopt;
    switch (part.type) {
      case PartType::FixedText:
        m.add_text(part.value);
        continue;
      case PartType::SegmentWildcard:
        if (m.delimiter_ == 0)
          return std::nullopt;
        m.add_text(part.prefix);
        m.add_group(Step::Segment, group++);
        break;
      case PartType::FullWildcard:
        m.add_text(part.prefix);
        m.add_group(Step::Rest, group++);
        break;
      case PartType::Regexp:
        return std::nullopt;
    }
    m.add_text(part.suffix);
  }
  if (!m.has_valid_shape())
    return std::nullopt;
  m.shape_ = m.shape();
  return m;
}

void DirectMatcher::add_text(std::string_view text) {
  if (text.empty())
    return;
  if (items_.empty() || items_.back().step != Step::Text)
    items_.push_back({Step::Text, static_cast<std::uint32_t>(text_.size()), 0});
  for (char c : text)
    text_.push_back(ignore_case_ ? fold_ascii(c) : c);
  items_.back().size += static_cast<std::uint32_t>(text.size());
}

void DirectMatcher::add_group(Step step, std::uint32_t group) {
  items_.push_back({step, group, 0});
}

// A lazy segment wildcard can end only at the first delimiter when the delimiter must come next
// (or at the end of the input when nothing follows); a greedy full wildcard takes everything but
// the fixed text that ends the input.
bool DirectMatcher::has_valid_shape() const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const std::size_t after = items_.size() - i - 1;
    const Item* next = after > 0 ? &items_[i + 1] : nullptr;
    switch (items_[i].step) {
      case Step::Text:
        break;
      case Step::Segment:
        if (next && (next->step != Step::Text || text_[next->at] != delimiter_))
          return false;
        break;
      case Step::Rest:
        if (after > 1 || (next && next->step != Step::Text))
          return false;
        break;
    }
  }
  return true;
}

// The inline shapes use `text_` whole: it then holds exactly the text before the wildcard.
DirectMatcher::Shape DirectMatcher::shape() const {
  const bool leads_with_text = !items_.empty() && items_[0].step == Step::Text;
  const std::size_t rest = leads_with_text ? 1 : 0;
  if (items_.size() == rest)
    return Shape::Text;
  if (items_.size() == rest + 1 && items_[rest].step == Step::Rest)
    return Shape::TextThenRest;
  return Shape::Steps;
}

bool DirectMatcher::match_steps(std::string_view input, std::span<Capture> captures) const {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    std::size_t end = pos;
    switch (item.step) {
      case Step::Text:
        if (!text_matches(std::string_view(text_.data() + item.at, item.size),
                          std::string_view(input.data() + pos, input.size() - pos))) {
          return false;
        }
        pos += item.size;
        continue;
      case Step::Segment:
        // Segments are short: a plain scan beats a library call.
        while (end < input.size() && input[end] != delimiter_)
          ++end;
        if (end == pos)
          return false;
        break;
      case Step::Rest: {
        const std::size_t tail = i + 1 < items_.size() ? items_[i + 1].size : 0;
        if (input.size() - pos < tail)
          return false;
        end = input.size() - tail;
        if (has_line_end(std::string_view(input.data() + pos, end - pos)))
          return false;
        break;
      }
    }
    if (!captures.empty())
      captures[item.at] = {pos, end};
    pos = end;
  }
  return pos == input.size();
}

}  // namespace fw::urlpattern
