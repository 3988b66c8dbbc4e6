#pragma once
// Why a profile's work or a step failed, as a typed reason: an id and the details it names (a status, a
// folder), shown as text in any language through the string table. A text that comes from elsewhere (the
// driver, the browser, a library) is kept as written (ReasonId::Text) and shown so in every language.
// The English text of a reason is its stored form: the JSON and JUnit reports carry it, and a stored text
// read back (fromText, or assigning a text) gives the typed reason again when it is one of the known forms.
// Plain value type, any thread.

#include "runner/string_table.h"

#include <cstddef>
#include <initializer_list>
#include <ostream>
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
};

// A detail from elsewhere (a service's message, a library's error) as a reason carries it: on one line,
// at most kReasonDetailLimit bytes (cut at a character boundary, "..." marking the cut).
inline constexpr std::size_t kReasonDetailLimit = 200;
std::string reasonDetail(std::string_view text);

class Reason {
public:
    Reason() = default;
    Reason(ReasonId id, std::initializer_list<std::string_view> details = {});
    // A stored text: fromText(text). Implicit, so that a stored report's text reads back as its reason.
    Reason(const std::string& text) : Reason(fromText(text)) {}
    Reason(const char* text) : Reason(fromText(text)) {}

    // A text from elsewhere, kept as written whatever it says; an empty text is no reason.
    static Reason verbatim(std::string_view text);
    // The reason whose English text is text when it is one of the known forms, otherwise text as written;
    // an empty text is no reason.
    static Reason fromText(std::string_view text);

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

// Shows the English text (test failure messages).
std::ostream& operator<<(std::ostream& out, const Reason& reason);

} // namespace zelvane::runner
