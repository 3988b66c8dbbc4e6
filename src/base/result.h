#pragma once
// The one form a failure takes outside the WebDriver client: a Result<T> holds either the value or an
// Error (what kind of failure, and the text a user or a log line is given). Callers test it, read the
// value, or pass the error on; nothing is thrown. Header only, no state: any thread.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zelvane::base {

// What went wrong, for callers that react to the kind rather than the text.
enum class Failure {
    InvalidInput, // the caller's or the user's input cannot be used (not a number, not a script, ...)
    NotFound,     // a file, a profile, an element or a member that should be there is not
    Io,           // a file could not be read, written or renamed
    Network,      // a request could not be sent, or no answer came in time
    BadAnswer,    // an answer came but cannot be read (not JSON, a refusal, an unexpected shape)
    Stopped,      // the user or the program asked to stop
};

struct Error {
    Failure kind = Failure::InvalidInput;
    std::string message;

    bool operator==(const Error&) const = default;
};

inline Error fail(Failure kind, std::string message) {
    return Error{kind, std::move(message)};
}

template <typename T> class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, Error>, "a Result holds a value or an Error, not an Error value");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U> T valueOr(U&& otherwise) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(otherwise));
    }

    const Error& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    // The error's text; empty when the result holds a value.
    const std::string& message() const {
        static const std::string none;
        return ok() ? none : error().message;
    }

private:
    std::variant<T, Error> state_;
};

// A result that carries no value: success, or an Error.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(failed_);
        return error_;
    }
    const std::string& message() const { return error_.message; }

private:
    Error error_;
    bool failed_ = false;
};

using Status = Result<void>;

} // namespace zelvane::base
