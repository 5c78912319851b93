/*
 * Splits a pattern held as code points into tokens in one pass from left to right. run() reads the
 * code point at index_ and picks a token kind from it. Each add_token call records the token at
 * index_ and then moves index_ to where the next token starts, so every branch makes progress.
 * next_index_ and code_point_ form a lookahead cursor that the helpers move freely before they
 * commit. Malformed runs go through tokenizing_error, which fails under the strict policy and
 * otherwise emits an InvalidChar token and carries on; a successful run ends with an End token.
 */
#include "framework/urlpattern/tokenizer.h"

#include "framework/urlpattern/unicode.h"

namespace fw::urlpattern {
namespace {

bool is_ascii(char32_t c) {
  return c < 0x80;
}

// URL Pattern Standard #tokenizer
class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  // URL Pattern Standard #tokenize
  Result<std::vector<Token>> run() {
    while (index_ < input_.size()) {
      // After this read, next_index_ is one past index_, so the default-length helpers take
      // exactly one code point.
      seek_and_get_next_code_point(index_);
      switch (code_point_) {
        case U'*':
          add_token_with_default_position_and_length(TokenType::Asterisk);
          continue;
        case U'+':
        case U'?':
          add_token_with_default_position_and_length(TokenType::OtherModifier);
          continue;
        case U'\\':
          FW_CHECK(escaped_char());
          continue;
        case U'{':
          add_token_with_default_position_and_length(TokenType::Open);
          continue;
        case U'}':
          add_token_with_default_position_and_length(TokenType::Close);
          continue;
        case U':':
          FW_CHECK(name());
          continue;
        case U'(':
          FW_CHECK(regexp());
          continue;
        default:
          // Any other code point, including a lone ")", becomes a one-code-point Char token.
          add_token_with_default_position_and_length(TokenType::Char);
      }
    }
    // End has an empty value, because next_position equals value_position, and its index is the
    // input size, e.g. 3 for "a/b".
    add_token_with_default_length(TokenType::End, index_, index_);
    return std::move(tokens_);
  }

 private:
  // URL Pattern Standard #get-the-next-code-point
  void get_next_code_point() { code_point_ = input_[next_index_++]; }
  // URL Pattern Standard #seek-and-get-the-next-code-point
  void seek_and_get_next_code_point(std::size_t index) {
    // Has no bounds check, so each caller tests index against input_.size() first.
    next_index_ = index;
    get_next_code_point();
  }

  // URL Pattern Standard #add-a-token
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    // The token's index is the old index_, taken before index_ moves. The value span may be
    // narrower than the token, as with ":id", whose value skips the colon.
    tokens_.push_back({type, index_, to_utf8(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  // URL Pattern Standard #add-a-token-with-default-length
  void add_token_with_default_length(TokenType type, std::size_t next_position,
                                     std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  // URL Pattern Standard #add-a-token-with-default-position-and-length
  void add_token_with_default_position_and_length(TokenType type) {
    add_token_with_default_length(type, next_index_, index_);
  }

  // URL Pattern Standard #process-a-tokenizing-error
  Result<void> tokenizing_error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::Strict) {
      return fail("invalid URL pattern: unexpected character at position " +
                  std::to_string(value_position));
    }
    // Callers pass index_ and the position after it. A lone ":" at 4 therefore becomes an
    // InvalidChar ":" and scanning resumes at 5.
    add_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
    return success();
  }

  // A step of URL Pattern Standard #tokenize
  // "\" followed by the code point it escapes; a trailing "\" escapes nothing.
  Result<void> escaped_char() {
    // A "\" as the last code point has nothing to escape, and the error token covers only the
    // backslash.
    if (index_ == input_.size() - 1)
      return tokenizing_error(next_index_, index_);
    // The value starts after the backslash, so "\*" yields EscapedChar "*" with its index still at
    // the backslash.
    const std::size_t escaped_index = next_index_;
    get_next_code_point();
    add_token_with_default_length(TokenType::EscapedChar, next_index_, escaped_index);
    return success();
  }

  // A step of URL Pattern Standard #tokenize
  // ":" followed by the longest run of name code points.
  Result<void> name() {
    std::size_t position = next_index_;
    const std::size_t start = position;
    while (position < input_.size()) {
      seek_and_get_next_code_point(position);
      // position == start applies the stricter first-code-point rule, so ":1a" stops at once
      // because a digit cannot start a name.
      if (!is_valid_name_code_point(code_point_, position == start))
        break;
      position = next_index_;
    }
    // An empty name, as in ":-" or a trailing ":", is an error covering only the colon. For ":ab"
    // at 0, start is 1, position ends at 3 and the value is "ab".
    if (position <= start)
      return tokenizing_error(start, index_);
    add_token(TokenType::Name, position, start, position - start);
    return success();
  }

  // A step of URL Pattern Standard #tokenize
  // "(" up to the matching ")". Only ASCII is allowed inside, a group may not start with "?",
  // and nested groups must be non-capturing ("(?").
  Result<void> regexp() {
    // depth counts open parentheses, including the one at index_; start is the first code point
    // inside.
    int depth = 1;
    std::size_t position = next_index_;
    const std::size_t start = position;
    while (position < input_.size()) {
      seek_and_get_next_code_point(position);
      // On any error here the InvalidChar token covers only the opening "(", and scanning resumes
      // at start.
      if (!is_ascii(code_point_) || (position == start && code_point_ == U'?')) {
        return tokenizing_error(start, index_);
      }
      // A backslash consumes the code point after it, so an escaped "(" or ")" leaves depth
      // unchanged.
      if (code_point_ == U'\\') {
        if (position == input_.size() - 1)
          return tokenizing_error(start, index_);
        get_next_code_point();
        if (!is_ascii(code_point_))
          return tokenizing_error(start, index_);
        position = next_index_;
        continue;
      }
      if (code_point_ == U')') {
        if (--depth == 0) {
          position = next_index_;
          break;
        }
      } else if (code_point_ == U'(') {
        ++depth;
        if (position == input_.size() - 1)
          return tokenizing_error(start, index_);
        // The lookahead checks that a nested group opens with "?". Restoring next_index_ makes
        // that "?" get scanned again as an ordinary code point.
        const std::size_t temporary = next_index_;
        get_next_code_point();
        if (code_point_ != U'?')
          return tokenizing_error(start, index_);
        next_index_ = temporary;
      }
      position = next_index_;
    }
    // Reaching the end with a group still open, as in "(a", fails.
    if (depth != 0)
      return tokenizing_error(start, index_);
    // position is one past the closing ")". For "(ab)" at 0: start 1, position 4, length 4 - 1 - 1
    // = 2, value "ab". "()" gives length 0 and fails.
    const std::size_t length = position - start - 1;
    if (length == 0)
      return tokenizing_error(start, index_);
    add_token(TokenType::Regexp, position, start, length);
    return success();
  }

  // A view, so the caller's text must outlive the Tokenizer; all positions below index into it as
  // code points.
  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  // Start of the token being scanned; only add_token moves it.
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
};

}  // namespace

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace fw::urlpattern
