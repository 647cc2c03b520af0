#pragma once
// Errors travel as values beside results. An Error holds the message the user
// will read; a wrapped error puts its context in front of the cause's text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace qv {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)), set_(true) {}

    explicit operator bool() const { return set_; }
    const std::string& message() const { return message_; }

    // "context: cause" — the context is written as the text before the cause.
    Error wrap(const std::string& context) const {
        return set_ ? Error(context + message_) : Error();
    }

private:
    std::string message_;
    bool set_ = false;
};

namespace detail {

// Misuse of a Result is a fault in the program, not in the machine it
// inventories: a debug build stops at once and says which misuse it was.
[[noreturn]] inline void resultFault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "quorvex: %s%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// What a failure without a message reads as once checks are compiled out.
inline constexpr const char* kUnsetError = "falha sem descrição";

}  // namespace detail

// A value or the error that prevented it, never both: a Result made from an
// unset Error is still a failure (an empty error would otherwise pass for
// success with a default value), and reading the value of a failure is a
// fault. Debug builds stop on either; release builds keep the failure with a
// generic message and pay for no check on reads.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {
        if (!error_) {
#ifndef NDEBUG
            detail::resultFault("Result made from an unset Error", "");
#endif
            error_ = Error(detail::kUnsetError);
        }
    }

    bool ok() const { return !error_; }
    const Error& error() const { return error_; }
    T& value() { return checked(); }
    const T& value() const { return checked(); }
    T* operator->() { return &checked(); }
    const T* operator->() const { return &checked(); }
    T& operator*() { return checked(); }
    const T& operator*() const { return checked(); }

private:
    T& checked() { return const_cast<T&>(std::as_const(*this).checked()); }
    const T& checked() const {
#ifndef NDEBUG
        if (error_) detail::resultFault("value read from a failed Result: ", error_.message());
#endif
        return value_;
    }

    T value_{};
    Error error_;
};

}  // namespace qv
