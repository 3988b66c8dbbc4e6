#pragma once
// The one form a failure takes outside the WebDriver client, after qBittorrent's expected<T, E>: a
// Result<T, E> holds either the value or an error of the module's own kind E (a typed error the caller
// renders in its language, or the plain Error below: a kind of failure and an English text). Result<void, E>
// is a status: success, or an error. Callers test it, read the value, or pass the error on; nothing is
// thrown. Header only, no state: any thread.

#include <cassert>
#include <concepts>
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

// The error of modules whose texts are English only: its kind, and the text a log line is given.
struct Error {
    Failure kind = Failure::InvalidInput;
    std::string message;

    bool operator==(const Error&) const = default;
};

inline Error fail(Failure kind, std::string message) {
    return Error{kind, std::move(message)};
}

// An error type that renders itself: text() gives its English text (what logs and the command line show).
template <typename E>
concept RendersText = requires(const E& error) {
    { error.text() } -> std::convertible_to<std::string>;
};

template <typename T, typename E = Error> class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, E>, "a Result holds a value or an error, not an error value");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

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

    const E& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    // The error's English text; empty when the result holds a value.
    const std::string& message() const
        requires std::same_as<E, Error>
    {
        static const std::string none;
        return ok() ? none : error().message;
    }
    std::string message() const
        requires RendersText<E>
    {
        return ok() ? std::string() : std::string(error().text());
    }

private:
    std::variant<T, E> state_;
};

// A result that carries no value: success, or an error.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const {
        assert(failed_);
        return error_;
    }
    const std::string& message() const
        requires std::same_as<E, Error>
    {
        return error_.message;
    }
    std::string message() const
        requires RendersText<E>
    {
        return failed_ ? std::string(error_.text()) : std::string();
    }

private:
    E error_{};
    bool failed_ = false;
};

using Status = Result<void>;

} // namespace zelvane::base
