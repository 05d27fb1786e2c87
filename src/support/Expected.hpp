#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltrane {

// The one error type that crosses component boundaries: a message fit for a log line.
struct Error {
    std::string message;
    // The bare reason, where the message also says what failed and where: "Permission denied".
    std::string cause = {};
    // The system's error number that names the reason (ENOENT, EFBIG ...), or 0.
    int code = 0;
};

// A value or the Error that prevented it. Callers must look at it.
template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    // Failing is the rare way out: the compiler lays every path that ends here apart from the
    // code that runs, so that a start touches fewer pages of code.
    [[gnu::cold, gnu::noinline]] Expected(Error error) : state_(std::move(error)) {}

    bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// For operations whose success carries no value.
struct Done {};

// Drops a result on purpose, where its failure changes nothing for the caller: the one way to do
// so, easy to find. Say why beside it.
template <class T> void ignoreResult(T&& /*result*/) {}

} // namespace veltrane
