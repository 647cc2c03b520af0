#pragma once
// Errors travel as values beside results. An Error holds the message the user
// will read; a wrapped error puts its context in front of the cause's text.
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

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    const Error& error() const { return error_; }
    T& value() { return value_; }
    const T& value() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }

private:
    T value_{};
    Error error_;
};

}  // namespace qv
