#pragma once
// What the data module tells the user in words when a table cannot be read or a run's variables cannot be
// filled: an id and its values, never a finished sentence, so each host shows it in its own language. Each
// id has one English and one Simplified Chinese template (message.cpp, a base::Catalogue) with numbered
// placeholders %1, %2, ...; a value is text from outside (a file name, a column, a line number), inserted as it is, or a
// message of the module's own (a row's name), shown in the same language.
// The English texts are the ones the command line prints. A failure of the module is a
// base::Result<T, Message>: its message() is the English text, error().text(language) the one to show.
// Pure values and functions, any thread.

#include "base/catalogue.h"
#include "base/result.h"
#include "script/language.h"

#include <cstddef>
#include <optional>
#include <string>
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
    NotInCharset,
    CharsetUnknown,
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

    // The flow steps' check before a run.
    ElseWithoutIf,
    EndWithoutOpening,
    BlockNotClosed,
    ExitLoopOutsideRepeat,
    SecondOnFailure,
    RepeatCountNotNumber,
    RepeatCountNotNumberInRow,
    ConditionNoOperator,
    NotStoredBefore,
    StoreNameMissing,
    StoreNameNotAName,
    StoreNameIsColumn,
    StoreNameIsBuiltIn,
};

inline constexpr int kMessageIdCount = static_cast<int>(MessageId::StoreNameIsBuiltIn) + 1;
// The templates of every id but Verbatim, for the catalogues' test.
using MessageCatalogue = base::Catalogue<MessageId, kMessageIdCount - 1>;
const MessageCatalogue& messageCatalogue();

struct Message {
    MessageId id = MessageId::Verbatim;
    std::string verbatim;      // the text of a Verbatim message
    std::vector<Message> args; // fill %1, %2, ... in order
    // The script step (from 0) a message about a step is about, so that a host can point at it.
    std::optional<std::size_t> step;

    std::string text(script::Language language = script::Language::English) const;
    bool operator==(const Message&) const = default;
};

// Text from outside, shown as it is.
Message verbatim(std::string text);
// A message of the module's own with its values.
Message message(MessageId id, std::vector<Message> args = {});

} // namespace zelvane::data
