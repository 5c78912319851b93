#include "framework/urlpattern/part_matcher.h"

#include "framework/urlpattern/ascii.h"

namespace fw::urlpattern {
namespace {

constexpr std::size_t kUnset = Capture::kUnset;

// Threads in priority order; each carries its capture slots.
struct ThreadList {
  std::vector<std::uint32_t> pcs;
  std::vector<std::size_t> caps;
};

// Scratch storage up to this size stays with the thread for the next match; a larger one, which
// only a pattern with many groups needs, is given back after the match.
constexpr std::size_t kKeptBytes = 64 * 1024;

// The working storage of one match, kept per thread.
struct Scratch {
  ThreadList current, next;
  std::vector<std::size_t> seen;  // per instruction: the input position it was last added at
  std::vector<std::size_t> caps;  // the slots of the thread being followed

  void prepare(std::size_t program_size, std::size_t slots) {
    for (ThreadList* list : {&current, &next}) {
      list->pcs.clear();
      list->pcs.reserve(program_size);
      list->caps.clear();
      list->caps.reserve(program_size * slots);
    }
    seen.assign(program_size, kUnset);
    caps.assign(slots, kUnset);
  }

  void give_back_if_large() {
    const std::size_t bytes =
        (current.caps.capacity() + next.caps.capacity() + seen.capacity() + caps.capacity()) *
            sizeof(std::size_t) +
        (current.pcs.capacity() + next.pcs.capacity()) * sizeof(std::uint32_t);
    if (bytes > kKeptBytes)
      *this = Scratch();
  }
};

// Hands the calling thread's scratch to one match and trims it when the match ends.
class ScratchLease {
 public:
  ScratchLease(std::size_t program_size, std::size_t slots) {
    scratch_.prepare(program_size, slots);
  }
  ~ScratchLease() { scratch_.give_back_if_large(); }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& operator*() const { return scratch_; }

 private:
  static thread_local Scratch scratch_;
};

thread_local Scratch ScratchLease::scratch_;

}  // namespace

PartMatcher::PartMatcher(const PartList& parts, const Options& options)
    : ignore_case_(options.ignore_case), delimiter_(options.delimiter) {
  for (const Part& part : parts) {
    if (part.type == PartType::FixedText) {
      emit_part(part, 0);
    } else {
      emit_part(part, groups_++);
    }
  }
  emit({Op::Match});
}

std::uint32_t PartMatcher::emit(Inst inst) {
  program_.push_back(inst);
  return static_cast<std::uint32_t>(program_.size() - 1);
}

void PartMatcher::patch_split(std::uint32_t at, std::uint32_t x, std::uint32_t y) {
  program_[at].x = x;
  program_[at].y = y;
}

void PartMatcher::emit_text(std::string_view text) {
  for (char c : text)
    emit({Op::Char, ignore_case_ ? fold_ascii(c) : c});
}

// The wildcard itself: "[^<delimiter>]+?" (lazy) or ".*" (greedy). A regular expression drops
// an iteration of a quantified group that matched nothing, so "(.*)?" behaves as "(.+)?".
void PartMatcher::emit_group_body(const Part& part) {
  const auto here = [this] { return static_cast<std::uint32_t>(program_.size()); };
  if (part.type == PartType::SegmentWildcard) {
    const std::uint32_t any =
        emit({Op::AnyExcept, delimiter_.empty() ? '\0' : delimiter_[0], !delimiter_.empty()});
    const std::uint32_t split = emit({Op::Split});
    patch_split(split, here(), any);
    return;
  }
  if (part.modifier == Modifier::Optional && part.prefix.empty() && part.suffix.empty()) {
    const std::uint32_t any = emit({Op::AnyButLineEnd});
    const std::uint32_t split = emit({Op::Split});
    patch_split(split, any, here());
    return;
  }
  const std::uint32_t split = emit({Op::Split});
  emit({Op::AnyButLineEnd});
  emit({Op::Jump, 0, false, split});
  patch_split(split, split + 1, here());
}

void PartMatcher::emit_part(const Part& part, std::uint32_t group) {
  const auto here = [this] { return static_cast<std::uint32_t>(program_.size()); };
  const bool fixed = part.type == PartType::FixedText;
  const auto body = [&] {
    if (fixed) {
      emit_text(part.value);
    } else {
      emit_group_body(part);
    }
  };
  const auto save = [&](std::uint32_t slot) {
    if (!fixed)
      emit({Op::Save, 0, false, slot});
  };
  const bool repeated =
      part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore;

  // "(?:...)?" around the whole part when it may be absent.
  std::uint32_t skip = 0;
  const bool optional =
      part.modifier == Modifier::Optional ||
      (part.modifier == Modifier::ZeroOrMore && (!part.prefix.empty() || !part.suffix.empty()));
  if (optional)
    skip = emit({Op::Split});
  const std::uint32_t taken = here();

  if (!repeated || (!fixed && (!part.prefix.empty() || !part.suffix.empty()))) {
    emit_text(part.prefix);
    save(2 * group);
    body();
    if (repeated) {
      // Further repetitions, each joined by suffix + prefix; greedy.
      const std::uint32_t loop = emit({Op::Split});
      const std::uint32_t again = here();
      emit_text(part.suffix);
      emit_text(part.prefix);
      body();
      emit({Op::Jump, 0, false, loop});
      patch_split(loop, again, here());
    }
    save(2 * group + 1);
    emit_text(part.suffix);
  } else {
    // "(?:x)*" or "(?:x)+" with nothing around the repetition; greedy.
    save(2 * group);
    std::uint32_t loop = 0;
    if (part.modifier == Modifier::ZeroOrMore)
      loop = emit({Op::Split});
    const std::uint32_t start = here();
    body();
    if (part.modifier == Modifier::ZeroOrMore) {
      emit({Op::Jump, 0, false, loop});
      patch_split(loop, start, here());
    } else {
      const std::uint32_t more = emit({Op::Split});
      patch_split(more, start, here());
    }
    save(2 * group + 1);
  }
  if (optional)
    patch_split(skip, taken, here());
}

bool PartMatcher::match(std::string_view input, std::span<Capture> captures) const {
  // Only whether it matches: the threads carry no slots.
  const std::size_t slots = captures.empty() ? 0 : 2 * groups_;
  const ScratchLease lease(program_.size(), slots);
  Scratch& scratch = *lease;
  ThreadList* current = &scratch.current;
  ThreadList* next = &scratch.next;
  std::vector<std::size_t>& seen = scratch.seen;
  std::vector<std::size_t>& caps = scratch.caps;

  // Follows jumps, splits and saves from `pc` at `pos`, adding the threads that wait on input.
  const auto add = [&](auto& self, ThreadList& list, std::uint32_t pc, std::size_t pos) -> void {
    if (seen[pc] == pos)
      return;
    seen[pc] = pos;
    const Inst& inst = program_[pc];
    switch (inst.op) {
      case Op::Jump:
        self(self, list, inst.x, pos);
        return;
      case Op::Split:
        self(self, list, inst.x, pos);
        self(self, list, inst.y, pos);
        return;
      case Op::Save: {
        if (slots == 0) {
          self(self, list, pc + 1, pos);
          return;
        }
        const std::size_t old = caps[inst.x];
        caps[inst.x] = pos;
        self(self, list, pc + 1, pos);
        caps[inst.x] = old;
        return;
      }
      default:
        list.pcs.push_back(pc);
        list.caps.insert(list.caps.end(), caps.begin(), caps.end());
    }
  };

  add(add, *current, 0, 0);
  for (std::size_t pos = 0;; ++pos) {
    next->pcs.clear();
    next->caps.clear();
    const bool at_end = pos == input.size();
    const char c = at_end ? '\0' : input[pos];
    for (std::size_t t = 0; t < current->pcs.size(); ++t) {
      const Inst& inst = program_[current->pcs[t]];
      const std::size_t* thread_caps = current->caps.data() + t * slots;
      bool advances = false;
      switch (inst.op) {
        case Op::Match:
          if (at_end) {
            for (std::size_t g = 0; g < captures.size(); ++g) {
              const std::size_t b = thread_caps[2 * g], e = thread_caps[2 * g + 1];
              captures[g] = (b != kUnset && e != kUnset) ? Capture{b, e} : Capture{};
            }
            return true;
          }
          break;
        case Op::Char:
          advances = !at_end && (ignore_case_ ? fold_ascii(c) : c) == inst.c;
          break;
        case Op::AnyExcept:
          advances = !at_end && (!inst.has_c || c != inst.c);
          break;
        case Op::AnyButLineEnd:
          advances = !at_end && c != '\n' && c != '\r';
          break;
        default:
          break;
      }
      if (advances) {
        caps.assign(thread_caps, thread_caps + slots);
        add(add, *next, current->pcs[t] + 1, pos + 1);
      }
    }
    if (at_end || next->pcs.empty())
      return false;
    std::swap(current, next);
  }
}

}  // namespace fw::urlpattern
