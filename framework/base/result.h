#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace fw {

// The failure side of a Result: a human-readable message.
struct Error {
  std::string message;
};

inline Error fail(std::string message) {
  return Error{std::move(message)};
}

// A value or an error; by default the error is a message text. Operations that can fail return one
// of these instead of throwing.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The message, for a message error; the error itself otherwise.
  decltype(auto) error() const {
    if constexpr (std::is_same_v<E, Error>) {
      return (std::get<1>(state_).message);
    } else {
      return (std::get<1>(state_));
    }
  }
  E take_error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  decltype(auto) error() const {
    if constexpr (std::is_same_v<E, Error>) {
      return (error_.message);
    } else {
      return (error_);
    }
  }
  E take_error() && { return std::move(error_); }

 private:
  E error_;
  bool failed_ = false;
};

inline Result<void> success() {
  return {};
}

}  // namespace fw

// Returns the error of `expr` from the enclosing function when it failed.
#define FW_CHECK(expr)                                 \
  do {                                                 \
    auto fw_check_result_ = (expr);                    \
    if (!fw_check_result_) {                           \
      return std::move(fw_check_result_).take_error(); \
    }                                                  \
  } while (0)

#define FW_CONCAT_INNER(a, b) a##b
#define FW_CONCAT(a, b) FW_CONCAT_INNER(a, b)

// Declares `decl` from the value of `expr`, or returns its error from the enclosing function.
#define FW_TRY(decl, expr) FW_TRY_IMPL(FW_CONCAT(fw_try_result_, __LINE__), decl, expr)
#define FW_TRY_IMPL(tmp, decl, expr)    \
  auto tmp = (expr);                    \
  if (!tmp) {                           \
    return std::move(tmp).take_error(); \
  }                                     \
  decl = std::move(tmp).value()
