/*
 * Splits a one-string URL pattern into the pattern strings of its components. The text becomes
 * code points, is tokenized leniently, and a state machine walks the tokens. `component_start_`
 * marks where the current component began and `token_index_` the token being looked at. When a
 * separator is seen, `change_state` slices the input between the two into the current component's
 * field, then starts the next component after the separator. When a guess about which component is
 * being read proves wrong, `rewind` returns to the component start so the same tokens are scanned
 * again in another state. Tokens inside "{ ... }" never separate components. The protocol is
 * compiled to learn whether it is a special scheme, which decides whether an authority follows
 * without "//" and what an absent path name becomes.
 */
#include "framework/urlpattern/constructor_string.h"

#include "framework/urlpattern/canonicalize.h"
#include "framework/urlpattern/component.h"
#include "framework/urlpattern/tokenizer.h"
#include "framework/urlpattern/unicode.h"

namespace fw::urlpattern {
namespace {

// URL Pattern Standard #constructor-string-parser-state
enum class State {
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done
};

// Linear scan over a short list; an empty list gives false.
bool is_one_of(State state, std::initializer_list<State> states) {
  for (State s : states) {
    if (s == state)
      return true;
  }
  return false;
}

// URL Pattern Standard #constructor-string-parser
class ConstructorStringParser {
 public:
  // Each token's `index` is a code point offset into `input_`; `make_component_string` slices
  // `input_` with these offsets.
  ConstructorStringParser(std::u32string input, std::vector<Token> tokens)
      : input_(std::move(input)), tokens_(std::move(tokens)) {}

  // URL Pattern Standard #parse-a-constructor-string
  Result<UrlPatternInit> run() {
    // `token_increment_` is reset to 1 on every pass; `change_state` and `rewind` set it to 0 so
    // the index they choose is looked at next rather than skipped.
    while (token_index_ < tokens_.size()) {
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::End) {
        // Reaching the end in Init means no ":" separated a protocol. The parser rewinds to the
        // first token and picks the component from it: "#x" gives a hash, "?q" a search, and
        // "/a?q" a path name "/a" then a search "q".
        if (state_ == State::Init) {
          // No protocol: the whole string is a path name, search or hash pattern.
          rewind();
          if (is_hash_prefix()) {
            change_state(State::Hash, 1);
          } else if (is_search_prefix()) {
            change_state(State::Search, 1);
          } else {
            change_state(State::Pathname, 0);
          }
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == State::Authority) {
          rewind_and_set_state(State::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        // In every other state the end closes the current component; moving to Done stores it but
        // fills in no skipped components.
        change_state(State::Done, 0);
        break;
      }
      // Inside "{ ... }" nothing separates components.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      // While inside a group every token is passed over except a close, which lowers the depth and
      // is still handed to `step`.
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      // Only the Protocol state can fail, when compiling the protocol text fails; the error ends
      // the parse.
      FW_CHECK(step());
      token_index_ += token_increment_;
    }
    // A pattern that names a host but no port gets an empty port pattern rather than an absent
    // one.
    if (result_.hostname && !result_.port)
      result_.port = "";
    return std::move(result_);
  }

 private:
  Result<void> step() {
    switch (state_) {
      // URL Pattern Standard #constructor-string-parser-state-init
      case State::Init:
        // A ":" seen from Init means the text so far was a protocol. The parser rewinds to the
        // start and scans it again as Protocol, so that the same ":" then slices it out.
        if (is_protocol_suffix())
          rewind_and_set_state(State::Protocol);
        break;
      // URL Pattern Standard #constructor-string-parser-state-protocol
      case State::Protocol:
        if (is_protocol_suffix()) {
          FW_CHECK(compute_protocol_matches_special_scheme());
          State next = State::Pathname;
          std::size_t skip = 1;
          if (next_is_authority_slashes()) {
            next = State::Authority;
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            next = State::Authority;
          }
          change_state(next, skip);
        }
        break;
      // URL Pattern Standard #constructor-string-parser-state-authority
      case State::Authority:
        // "@" means user info comes first, so the authority is scanned again as a user name. A
        // "/", "?" or "#" before any "@" means there is no user info, so it is scanned again as a
        // host name.
        if (is_identity_terminator()) {
          rewind_and_set_state(State::Username);
        } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
          rewind_and_set_state(State::Hostname);
        }
        break;
      // URL Pattern Standard #constructor-string-parser-state-username
      case State::Username:
        // A user name is ended by ":" (a password follows) or by "@" (the host name follows);
        // either one is skipped.
        if (is_password_prefix()) {
          change_state(State::Password, 1);
        } else if (is_identity_terminator()) {
          change_state(State::Hostname, 1);
        }
        break;
      // URL Pattern Standard #constructor-string-parser-state-password
      case State::Password:
        if (is_identity_terminator())
          change_state(State::Hostname, 1);
        break;
      // URL Pattern Standard #constructor-string-parser-state-hostname
      case State::Hostname:
        // The bracket depth keeps the colons of an IPv6 literal such as "[::1]" from being taken
        // as the port prefix.
        if (is_ipv6_open()) {
          ++ipv6_bracket_depth_;
        } else if (is_ipv6_close()) {
          --ipv6_bracket_depth_;
        } else if (is_port_prefix() && ipv6_bracket_depth_ == 0) {
          change_state(State::Port, 1);
        } else if (is_pathname_start()) {
          // A skip of 0 keeps "/" as the first character of the path name.
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(State::Hash, 1);
        }
        break;
      // URL Pattern Standard #constructor-string-parser-state-port
      case State::Port:
        if (is_pathname_start()) {
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(State::Hash, 1);
        }
        break;
      // URL Pattern Standard #constructor-string-parser-state-pathname
      case State::Pathname:
        if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(State::Hash, 1);
        }
        break;
      // URL Pattern Standard #constructor-string-parser-state-search
      case State::Search:
        if (is_hash_prefix())
          change_state(State::Hash, 1);
        break;
      // URL Pattern Standard #constructor-string-parser-state-hash
      case State::Hash:
      // URL Pattern Standard #constructor-string-parser-state-done
      case State::Done:
        break;
    }
    return success();
  }

  // Gives the result field that the state fills. Init, Authority and Done fill none, so leaving
  // them stores nothing.
  std::optional<std::string>* field(State state) {
    switch (state) {
      case State::Protocol:
        return &result_.protocol;
      case State::Username:
        return &result_.username;
      case State::Password:
        return &result_.password;
      case State::Hostname:
        return &result_.hostname;
      case State::Port:
        return &result_.port;
      case State::Pathname:
        return &result_.pathname;
      case State::Search:
        return &result_.search;
      case State::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  // URL Pattern Standard #change-state
  void change_state(State new_state, std::size_t skip) {
    // Stores the text from `component_start_` up to, but not including, the separator token.
    if (auto* component = field(state_))
      *component = make_component_string();
    // Components skipped over between the old state and the new one become empty.
    if (state_ != State::Init && new_state != State::Done) {
      // Going from the protocol or user info straight past the host leaves an empty host name:
      // "data:x" gives hostname "".
      if (is_one_of(state_,
                    {State::Protocol, State::Authority, State::Username, State::Password}) &&
          is_one_of(new_state, {State::Port, State::Pathname, State::Search, State::Hash}) &&
          !result_.hostname) {
        result_.hostname = "";
      }
      if (is_one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password,
                             State::Hostname, State::Port}) &&
          is_one_of(new_state, {State::Search, State::Hash}) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      if (is_one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password,
                             State::Hostname, State::Port, State::Pathname}) &&
          new_state == State::Hash && !result_.search) {
        result_.search = "";
      }
    }
    // After the skip, the new component starts at the token past the separator. A zero increment
    // makes the loop examine that token rather than the one after it.
    state_ = new_state;
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  // URL Pattern Standard #rewind
  void rewind() {
    // Returns to the first token of the current component; a zero increment makes the loop look at
    // it again.
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  // URL Pattern Standard #rewind-and-set-state
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  // URL Pattern Standard #get-a-safe-token
  const Token& safe_token(std::size_t index) const {
    // Past the end, the last token is returned, so lookahead such as `next_is_authority_slashes`
    // needs no bounds check. `tokens_` must not be empty.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }

  // URL Pattern Standard #is-a-non-special-pattern-char
  // The token at `index` is `value` written as a plain character (not a pattern syntax token).
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    // A separator counts only as a plain, escaped or invalid character token. Names, wildcards,
    // regexps and group tokens never end a component.
    const Token& token = safe_token(index);
    if (token.value != value)
      return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  // URL Pattern Standard #is-a-protocol-suffix
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }
  // URL Pattern Standard #next-is-authority-slashes
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }
  // URL Pattern Standard #is-an-identity-terminator
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
  // URL Pattern Standard #is-a-password-prefix
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  // URL Pattern Standard #is-a-port-prefix
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  // URL Pattern Standard #is-a-pathname-start
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
  // URL Pattern Standard #is-a-search-prefix
  // "?" also starts the search when it cannot be a modifier of what precedes it.
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(token_index_, "?"))
      return true;
    // A "?" of another token type is a modifier when it follows something it can make optional:
    // "/:id?" makes ":id" optional, while a "?" at the first token or after plain text starts the
    // search.
    if (tokens_[token_index_].value != "?")
      return false;
    if (token_index_ == 0)
      return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return previous != TokenType::Name && previous != TokenType::Regexp &&
           previous != TokenType::Close && previous != TokenType::Asterisk;
  }
  // URL Pattern Standard #is-a-hash-prefix
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
  // URL Pattern Standard #is-a-group-open
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
  // URL Pattern Standard #is-a-group-close
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }
  // URL Pattern Standard #is-an-ipv6-open
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
  // URL Pattern Standard #is-an-ipv6-close
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

  // URL Pattern Standard #make-a-component-string
  std::string make_component_string() const {
    // The component runs from the token at `component_start_` to the current token; both offsets
    // are code points, and the slice is converted back to UTF-8.
    const std::size_t begin = safe_token(component_start_).index;
    const std::size_t end = tokens_[token_index_].index;
    return to_utf8(std::u32string_view(input_).substr(begin, end - begin));
  }

  // URL Pattern Standard #compute-protocol-matches-a-special-scheme-flag
  Result<void> compute_protocol_matches_special_scheme() {
    // The protocol text is compiled with protocol canonicalization and default options, and the
    // flag comes from that compiled component. A compile error is returned to `step`.
    FW_TRY(Component protocol,
           Component::compile(make_component_string(), canonicalize_protocol, default_options()));
    protocol_matches_special_scheme_ = matches_special_scheme(protocol);
    return success();
  }

  std::u32string input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  // Token index of the current component's first token.
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  // How far the run loop advances after the current token; 0 after a state change or rewind.
  std::size_t token_increment_ = 1;
  // Count of open "{" tokens not yet closed.
  int group_depth_ = 0;
  int ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::Init;
};

}  // namespace

// URL Pattern Standard #parse-a-constructor-string
Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
  // Lenient tokenizing; the parser treats the InvalidChar tokens it may yield like plain
  // characters.
  std::u32string code_points = to_code_points(input);
  FW_TRY(std::vector<Token> tokens, tokenize(code_points, TokenizePolicy::Lenient));
  return ConstructorStringParser(std::move(code_points), std::move(tokens)).run();
}

}  // namespace fw::urlpattern
