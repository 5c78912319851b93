#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tolvan {

// The sign-in result handed to the console page: a JSON object with exactly one member, either
// `code` (the authorization code) or `error` (one of the error codes below).
class NativeAuthPayload {
 public:
  static constexpr std::string_view auth_callback_failed = "auth-callback-failed";
  static constexpr std::string_view browser_open_failed = "browser-open-failed";

  static NativeAuthPayload with_code(std::string code);
  static NativeAuthPayload with_error(std::string_view error_code);

  // "code" or "error".
  std::string_view member() const { return is_code_ ? "code" : "error"; }
  const std::string& value() const { return value_; }

  // Compact JSON, e.g. {"code":"abc"}.
  std::string to_json() const;

  friend bool operator==(const NativeAuthPayload&, const NativeAuthPayload&) = default;

 private:
  NativeAuthPayload(bool is_code, std::string value)
      : is_code_(is_code), value_(std::move(value)) {}

  bool is_code_;
  std::string value_;
};

}  // namespace tolvan
