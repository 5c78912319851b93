#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::urlpattern {

// URL Pattern Standard #token-type
enum class TokenType {
  Open,           // "{"
  Close,          // "}"
  Regexp,         // "( ... )", the text between the parentheses
  Name,           // ":name", the name without the colon
  Char,           // any other code point
  EscapedChar,    // "\x", the escaped code point
  OtherModifier,  // "?" or "+"
  Asterisk,       // "*"
  End,
  InvalidChar,  // lenient tokenizing only: a code point that starts no valid token
};

// URL Pattern Standard #token
struct Token {
  TokenType type = TokenType::End;
  std::size_t index = 0;  // position in the input, in code points
  std::string value;      // UTF-8
};

// URL Pattern Standard #tokenize-policy
enum class TokenizePolicy { Strict, Lenient };

// Splits a pattern string into tokens, as the URL Pattern Standard's tokenizer does. Under the
// strict policy malformed input is an error; under the lenient one it yields InvalidChar tokens.
// The last token is always End.
Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

}  // namespace fw::urlpattern
