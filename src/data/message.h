#pragma once
// What the data module tells the user in words when a table cannot be read or a run's variables cannot be
// filled: an id and its values, never a finished sentence, so each host shows it in its own language. Each
// id has one English and one Simplified Chinese template (message.cpp) with numbered placeholders %1, %2,
// ...; a value is text from outside (a file name, a column, a line number), inserted as it is, or a
// message of the module's own (a row's name), shown in the same language.
// The English texts are the ones the command line prints. Pure values and functions, any thread.

#include "base/result.h"
#include "script/language.h"

#include <cassert>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelvane::data {

enum class MessageId {
    Verbatim, // no template: the message is its text

    // Reading a table file.
    FileNotRead,
    FileTooLarge,
    InFile,
    TableTooLarge,
    TooManyCells,
    TooManyColumns,
    TooManyNames,
    NotUtf8,
    QuoteNotClosed,
    TextAfterQuote,
    SeparatorsMixed,
    NoHeader,
    ColumnUnnamed,
    ColumnTwice,
    NoProfileColumn,
    RowTooLong,
    NotJsonTable,
    EntryNotObject,
    NoRows,
    ValueNotScalar,
    SecondDefaultsRow,
    ProfileTwice,
    RowOnLine,
    RowOnLineDefaults,
    RowOfEntry,
    RowOfEntryDefaults,

    // Variables in step contents, and the check before a run.
    NoClosingBrace,
    EmptyName,
    NestedName,
    EmptyEnvName,
    NoValue,
    InStep,
    EnvNotSet,
    NoSuchColumn,
    NoSuchColumnInRow,
    RowLacksValue,
    NoProfileBound,
};

inline constexpr int kMessageIdCount = static_cast<int>(MessageId::NoProfileBound) + 1;

struct Message {
    MessageId id = MessageId::Verbatim;
    std::string verbatim;      // the text of a Verbatim message
    std::vector<Message> args; // fill %1, %2, ... in order

    std::string text(script::Language language = script::Language::English) const;
    bool operator==(const Message&) const = default;
};

// Text from outside, shown as it is.
Message verbatim(std::string text);
// A message of the module's own with its values.
Message message(MessageId id, std::vector<Message> args = {});

// A failure of the data module: what kind, and what it says.
struct Problem {
    base::Failure kind = base::Failure::InvalidInput;
    Message message;
};

inline Problem problem(MessageId id, std::vector<Message> args = {},
                       base::Failure kind = base::Failure::InvalidInput) {
    return Problem{kind, message(id, std::move(args))};
}

// The value, or the Problem that kept it from being made. Reads as base::Result does, the error and its
// message in English (what the command line prints); problem() gives the message to show in a language.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Problem problem) : state_(std::in_place_index<1>, std::move(problem)) {}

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

    const Problem& problem() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    base::Error error() const { return base::Error{problem().kind, problem().message.text()}; }
    // The message in English; empty when the result holds a value.
    std::string message() const { return ok() ? std::string() : problem().message.text(); }

private:
    std::variant<T, Problem> state_;
};

} // namespace zelvane::data
