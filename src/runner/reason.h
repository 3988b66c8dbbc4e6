#pragma once
// Why a profile's work or a step failed, as a typed reason: an id and the details it names (a status, a
// folder), shown as text in any language through the string table. A text that comes from elsewhere (the
// driver, the browser, a library) is kept as written (ReasonId::Text) and shown so in every language.
// The English text of a reason is its stored form: the JSON and JUnit reports carry it, and a stored text
// read back (fromText, where a stored report is read) gives the typed reason again when it is one of the
// known forms. A run keeps its reasons typed: secrets are masked in the details, not in the text.
// Plain value type, any thread.

#include "runner/string_table.h"

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::runner {

enum class ReasonId {
    None, // no reason: nothing failed
    Text, // a text from elsewhere, as written (the one detail)
    StoppedBeforeProfile,
    StoppedDuringProfile,
    StartRequestFailed,
    StartAnswerNotJson,
    StartAnswerNoStatus,
    ProfileNotStarted, // the status
    StartAnswerNoValue,
    ValueNotDebuggerAddress, // the value
    NoProfileId,
    StopRequestFailed,
    CannotCreateFolder, // the folder, the system's message
    NotWholeNumber,     // the text
    VersionAnswerTooDeep,
    VersionAnswerNotJson,
    EntryNotObject,
    EntryNoType,
    EntryTypeNotWholeNumber,
    EntryNoContent,
    NoPageTarget,
    DevToolsFailed,
    DevToolsFailedBecause, // the connection's error
    NavigationNotSent,
    NavigationFailed, // why
    NoDataRow,        // the data table has no row for the profile and no defaults row
    StartRequestFailedAt,    // the address tried, the transport's error (refused, timed out, an HTTP status)
    ProfileNotStartedSaying, // the status, the service's own "value" text
    ListRequestFailed,       // the address tried, the transport's error
    ListAnswerUnreadable,    // what the answer says (its message, or its beginning)
    SessionNotAnswered, // the bound in seconds
    RecorderNotInstalled, // the page's answer
    PageGone,             // the event that said so
    PageConnectionEnded,  // the connection's error
    BlocksTooDeep,        // the bound
    LoopTooLong,          // the bound
    ValueTooLarge,        // the variable, the bound
    RepeatCountNotNumber, // the count as expanded
    ConditionNoOperator,  // the condition
    ConditionNotNumbers,  // the two sides as expanded
    ProfileFailedByScript, // a Fail profile step without a message
    BlocksNotMatched,      // the step (from 1)
    PageCut,            // the bound in MiB: the saved page was longer and was cut there
    EvidenceLimit,      // the bound in MiB: the profile's evidence on disk reached it, so no more was saved
};

// A detail from elsewhere (a service's message, a library's error) as a reason carries it: on one line,
// at most kReasonDetailLimit bytes (cut at a character boundary, "..." marking the cut).
inline constexpr std::size_t kReasonDetailLimit = 200;
std::string reasonDetail(std::string_view text);

class Reason {
public:
    Reason() = default;
    Reason(ReasonId id, std::initializer_list<std::string_view> details = {});
    // A stored text: fromText(text). Implicit, so that a stored report's text (a report read back, a test's
    // report) reads as its reason; a run builds its reasons typed and never goes through text.
    Reason(const std::string& text) : Reason(fromText(text)) {}
    Reason(const char* text) : Reason(fromText(text)) {}

    // A text from elsewhere, kept as written whatever it says; an empty text is no reason.
    static Reason verbatim(std::string_view text);
    // The reason whose English text is text when it is one of the known forms, otherwise text as written;
    // an empty text is no reason.
    static Reason fromText(std::string_view text);

    // The same reason with each detail (a text from elsewhere as written, too) passed through change: how
    // secrets are masked, so that the reason stays typed whatever its details hold.
    template <typename Change> Reason withDetails(Change&& change) const {
        Reason changed = *this;
        for (auto& detail : changed.details_)
            detail = change(std::string_view(detail));
        return changed;
    }

    ReasonId id() const { return id_; }
    const std::vector<std::string>& details() const { return details_; }
    bool empty() const { return id_ == ReasonId::None; }

    // The reason as text in language; a text from elsewhere as written.
    std::string text(Language language) const;
    // The stored form (the English text).
    std::string english() const { return text(Language::English); }

    friend bool operator==(const Reason&, const Reason&) = default;

private:
    ReasonId id_ = ReasonId::None;
    std::vector<std::string> details_;
};

// A failure thrown with its reason, typed: what() is the reason's English text. The runner catches it
// and reports the reason itself, so nothing is read back from a text.
class ReasonError : public std::invalid_argument {
public:
    explicit ReasonError(Reason reason) : std::invalid_argument(reason.english()), reason_(std::move(reason)) {}
    const Reason& reason() const { return reason_; }

private:
    Reason reason_;
};

// Shows the English text (test failure messages).
std::ostream& operator<<(std::ostream& out, const Reason& reason);

} // namespace zelvane::runner
