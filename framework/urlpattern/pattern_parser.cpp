/*
 * Parses a pattern string into a part list: the input is tokenized in strict mode, then one pass
 * over the tokens splits them into fixed text and groups. Fixed text builds up in a pending buffer
 * and is encoded and flushed as one FixedText part before the next group is added or at the end
 * token, so adjacent characters merge. A group takes its prefix either from one preceding
 * character equal to the options' prefix or from "{ }" braces. Its regexp text decides whether it
 * is a segment wildcard, full wildcard or regexp, and its name must be unique among the parts.
 */
#include "framework/urlpattern/pattern_parser.h"

#include <algorithm>

#include "framework/urlpattern/generate.h"
#include "framework/urlpattern/tokenizer.h"
#include "framework/urlpattern/unicode.h"

namespace fw::urlpattern {
namespace {

// URL Pattern Standard #pattern-parser
class PatternParser {
 public:
  // The segment wildcard text is built once, because add_part compares every group's regexp
  // against it.
  PatternParser(std::vector<Token> tokens, const Options& options, Encoder encode)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(encode),
        segment_wildcard_regexp_(segment_wildcard_regexp(options)) {}

  // URL Pattern Standard #parse-a-pattern-string
  Result<PartList> run() {
    // Each iteration consumes at least one token or fails, and the loop stops once index_ passes
    // the End token consumed at the bottom.
    while (index_ < tokens_.size()) {
      const Token* char_token = try_consume(TokenType::Char);
      const Token* name_token = try_consume(TokenType::Name);
      // Order matters: "/:id" yields the Char "/" then the name "id", and "/(\d+)" yields the Char
      // then the regexp.
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      // A group, optionally after one fixed character that may serve as its prefix.
      if (name_token || regexp_or_wildcard) {
        std::string prefix = char_token ? char_token->value : "";
        // With pathname options "/:id" gives a group with prefix "/", while "a:id" moves "a" into
        // pending fixed text and gives a group without prefix.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_value_ += prefix;
          prefix.clear();
        }
        // Flushing first keeps the fixed text before the group in the part list.
        FW_CHECK(maybe_add_part_from_pending_fixed_value());
        const Token* modifier = try_consume_modifier();
        FW_CHECK(add_part(prefix, name_token, regexp_or_wildcard, "", modifier));
        continue;
      }
      // A Char already consumed above that started no group becomes fixed text here.
      const Token* fixed = char_token ? char_token : try_consume(TokenType::EscapedChar);
      if (fixed) {
        pending_fixed_value_ += fixed->value;
        continue;
      }
      // A "{ ... }" group: prefix, optional name and regexp, suffix, then a modifier.
      if (try_consume(TokenType::Open)) {
        // Example: "{/:id.json}?" gives prefix "/", name "id", suffix ".json" and Optional.
        const std::string prefix = consume_text();
        const Token* group_name = try_consume(TokenType::Name);
        const Token* group_regexp = try_consume_regexp_or_wildcard(group_name);
        const std::string suffix = consume_text();
        FW_CHECK(consume_required(TokenType::Close));
        const Token* modifier = try_consume_modifier();
        FW_CHECK(add_part(prefix, group_name, group_regexp, suffix, modifier));
        continue;
      }
      // Reached on a token that starts nothing else: the pending text is flushed, and anything but
      // End fails with its position.
      FW_CHECK(maybe_add_part_from_pending_fixed_value());
      FW_CHECK(consume_required(TokenType::End));
    }
    return std::move(parts_);
  }

 private:
  // URL Pattern Standard #try-to-consume-a-token
  const Token* try_consume(TokenType type) {
    if (tokens_[index_].type != type)
      return nullptr;
    return &tokens_[index_++];
  }
  // URL Pattern Standard #try-to-consume-a-modifier-token
  const Token* try_consume_modifier() {
    const Token* token = try_consume(TokenType::OtherModifier);
    return token ? token : try_consume(TokenType::Asterisk);
  }
  // URL Pattern Standard #try-to-consume-a-regexp-or-wildcard-token
  // A "*" after a name is a modifier, not a wildcard.
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::Regexp);
    if (!name_token && !token)
      token = try_consume(TokenType::Asterisk);
    return token;
  }
  // URL Pattern Standard #consume-a-required-token
  Result<void> consume_required(TokenType type) {
    if (try_consume(type))
      return success();
    return fail("invalid URL pattern: unexpected token at position " +
                std::to_string(tokens_[index_].index));
  }
  // URL Pattern Standard #consume-text
  std::string consume_text() {
    std::string text;
    for (;;) {
      const Token* token = try_consume(TokenType::Char);
      if (!token)
        token = try_consume(TokenType::EscapedChar);
      if (!token)
        return text;
      text += token->value;
    }
  }

  // URL Pattern Standard #maybe-add-a-part-from-the-pending-fixed-value
  Result<void> maybe_add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty())
      return success();
    // The whole merged run is encoded in one call; an encoder failure fails the parse.
    FW_TRY(std::string encoded, encode_(pending_fixed_value_));
    pending_fixed_value_.clear();
    parts_.push_back({PartType::FixedText, std::move(encoded), Modifier::None, "", "", ""});
    return success();
  }

  // URL Pattern Standard #add-a-part
  Result<void> add_part(const std::string& prefix, const Token* name_token,
                        const Token* regexp_or_wildcard, const std::string& suffix,
                        const Token* modifier_token) {
    Modifier modifier = Modifier::None;
    if (modifier_token) {
      if (modifier_token->value == "?")
        modifier = Modifier::Optional;
      if (modifier_token->value == "*")
        modifier = Modifier::ZeroOrMore;
      if (modifier_token->value == "+")
        modifier = Modifier::OneOrMore;
    }
    // Plain text without a modifier just extends the pending fixed text.
    if (!name_token && !regexp_or_wildcard && modifier == Modifier::None) {
      // The suffix is always empty here because consume_text already took all text into the
      // prefix, so "{abc}" parses like "abc".
      pending_fixed_value_ += prefix;
      return success();
    }
    FW_CHECK(maybe_add_part_from_pending_fixed_value());
    // "{text}?" and the like: fixed text with a modifier.
    if (!name_token && !regexp_or_wildcard) {
      // "{}" with a modifier adds no part at all.
      if (prefix.empty())
        return success();
      FW_TRY(std::string encoded, encode_(prefix));
      parts_.push_back({PartType::FixedText, std::move(encoded), modifier, "", "", ""});
      return success();
    }
    std::string regexp_value;
    if (!regexp_or_wildcard) {
      // A bare ":id" defaults to the segment wildcard.
      regexp_value = segment_wildcard_regexp_;
    } else if (regexp_or_wildcard->type == TokenType::Asterisk) {
      regexp_value = full_wildcard_regexp;
    } else {
      regexp_value = regexp_or_wildcard->value;
    }
    PartType type = PartType::Regexp;
    // Classification compares text, so an explicit "(.*)" becomes the same FullWildcard as "*";
    // the value is cleared because the type alone defines it.
    if (regexp_value == segment_wildcard_regexp_) {
      type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == full_wildcard_regexp) {
      type = PartType::FullWildcard;
      regexp_value.clear();
    }
    // Only unnamed groups advance the counter: "(a):x(b)" gives names "0", "x" and "1".
    std::string name = name_token ? name_token->value : std::to_string(next_numeric_name_++);
    // URL Pattern Standard #is-a-duplicate-name
    const bool duplicate = std::any_of(parts_.begin(), parts_.end(),
                                       [&](const Part& part) { return part.name == name; });
    if (duplicate)
      return fail("invalid URL pattern: duplicate group name `" + name + "`");
    // Prefix and suffix go through the encoder separately; either failing fails the parse.
    FW_TRY(std::string encoded_prefix, encode_(prefix));
    FW_TRY(std::string encoded_suffix, encode_(suffix));
    parts_.push_back({type, std::move(regexp_value), modifier, std::move(name),
                      std::move(encoded_prefix), std::move(encoded_suffix)});
    return success();
  }

  std::vector<Token> tokens_;
  // Held by reference, so the options must outlive the parser; parse_pattern_string keeps the
  // parser within its own call.
  const Options& options_;
  Encoder encode_;
  std::string segment_wildcard_regexp_;
  PartList parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  int next_numeric_name_ = 0;
};

}  // namespace

// URL Pattern Standard #parse-a-pattern-string
Result<PartList> parse_pattern_string(std::string_view input, const Options& options,
                                      Encoder encode) {
  // Tokenizer errors propagate unchanged, before any parsing starts.
  FW_TRY(std::vector<Token> tokens, tokenize(to_code_points(input), TokenizePolicy::Strict));
  return PatternParser(std::move(tokens), options, encode).run();
}

}  // namespace fw::urlpattern
