#pragma once
// The core's user-facing texts in English and Simplified Chinese: the log texts IDS_1 to IDS_7, the
// reasons a run gives for a failure (runner/reason.h), and the HTML report's texts. A text may hold the
// placeholders %1 to %9, which format() fills (the table is a base::Catalogue). The English texts are the ones the program always wrote
// (reasons: as the JSON and JUnit reports store them). The current language is atomic: the window
// switches it on the main thread while a runner thread looks texts up.

#include "base/catalogue.h"
#include "script/language.h"

#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelvane::runner {

using script::Language;

enum class StringId {
    // The log texts, under the names IDS_1 to IDS_7 they have always had.
    IDS_1,
    IDS_2,
    IDS_3,
    IDS_4,
    IDS_5,
    IDS_6,
    IDS_7,

    // Reasons (ReasonId names the same).
    ReasonStoppedBeforeProfile,
    ReasonStoppedDuringProfile,
    ReasonStartRequestFailed,
    ReasonStartAnswerNotJson,
    ReasonStartAnswerNoStatus,
    ReasonProfileNotStarted,      // %1 the status
    ReasonStartAnswerNoValue,
    ReasonValueNotDebuggerAddress, // %1 the value
    ReasonNoProfileId,
    ReasonStopRequestFailed,
    ReasonCannotCreateFolder,      // %1 the folder, %2 the system's message
    ReasonNotWholeNumber,          // %1 the text
    ReasonVersionAnswerTooDeep,
    ReasonVersionAnswerNotJson,
    ReasonEntryNotObject,
    ReasonEntryNoType,
    ReasonEntryTypeNotWholeNumber,
    ReasonEntryNoContent,
    ReasonNoPageTarget,
    ReasonDevToolsFailed,
    ReasonDevToolsFailedBecause, // %1 the connection's error
    ReasonNavigationNotSent,
    ReasonNavigationFailed, // %1 why
    ReasonNoDataRow,
    // A profile that did not start is tried again (a run with retries).
    LogRetryAttempt, // %1 the attempt, %2 the attempts there may be, %3 the profile ID
    ReasonStartRequestFailedAt,    // %1 the address, %2 the transport's error
    ReasonProfileNotStartedSaying, // %1 the status, %2 the service's text
    ReasonListRequestFailed,       // %1 the address, %2 the transport's error
    ReasonListAnswerUnreadable,    // %1 what the answer says
    ReasonSessionNotAnswered, // %1 seconds
    ReasonRecorderNotInstalled, // %1 the page's answer
    ReasonPageGone,             // %1 the event
    ReasonPageConnectionEnded,  // %1 the connection's error
    ReasonBlocksTooDeep,        // %1 the bound
    ReasonLoopTooLong,          // %1 the bound
    ReasonValueTooLarge,        // %1 the variable, %2 the bound
    ReasonRepeatCountNotNumber, // %1 the count
    ReasonConditionNoOperator,  // %1 the condition
    ReasonConditionNotNumbers,  // %1 and %2 the sides
    ReasonProfileFailedByScript,
    ReasonBlocksNotMatched, // %1 the step
    ReasonPageCut,            // %1 MiB
    ReasonEvidenceLimit,      // %1 MiB

    // The HTML report.
    HtmlLanguageTag, // the page's lang attribute
    HtmlTitle,
    HtmlScript,
    HtmlStarted,
    HtmlWallTime,
    HtmlStepsTook,
    HtmlSeconds, // %1 seconds with one decimal
    HtmlProfiles,
    HtmlOk,
    HtmlFailed,
    HtmlNotStarted,
    HtmlSteps,
    HtmlStepsOk,
    HtmlStepsFailed,
    HtmlStepsSkipped,
    HtmlListFailed,
    HtmlInterrupted,
    HtmlFailuresOnly,
    HtmlFullSize,
    HtmlColumnAction,
    HtmlColumnContent,
    HtmlColumnOutcome,
    HtmlColumnError,
    HtmlColumnMs,
    HtmlStep,             // %1 the step's number
    HtmlStepFailed,       // %1 the step's number
    HtmlStepAction,       // %1 the step's number, %2 its action
    HtmlStepOutcome,      // %1 a step as HtmlStepAction names it, %2 its outcome
    HtmlTypeCode,         // %1 the action's type code (an unknown action)
    HtmlWhy,              // %1 what, %2 why (a failing step and its error, a picture and its file)
    HtmlPictureNotFound,  // %1 the picture's caption, %2 its file
    HtmlNoFailureShot,    // %1 the step's number, %2 why
    HtmlOutcomeOk,        // the step outcomes as the report shows them
    HtmlOutcomeNotFound,
    HtmlOutcomeFailed,
    HtmlOutcomeSkipped,
    HtmlStartedOnAttempt, // %1 the attempt that started the profile
    HtmlAttemptFailed,    // %1 the attempt, %2 why it did not start the profile
    // The HTML report at scale: the failed profiles first, filters, the timeline and the failure panel.
    HtmlFailedProfiles,   // %1 how many
    HtmlEveryReason,      // the reason filter's choice that shows every reason
    HtmlIdFilter,         // the profile ID filter's placeholder
    HtmlSearch,           // the search field's placeholder
    HtmlShownCount,       // %1 profiles shown (already marked up), %2 profiles in all
    HtmlColumnTimeline,
    HtmlStepTiming,       // %1 a step as HtmlStepAction names it, %2 its start, %3 its ms, %4 the runner's pauses in it
    HtmlEvidence,         // %1 the step's number: the failure panel's caption
    HtmlAddress,
    HtmlPageTitle,
    HtmlSavedPage,
    HtmlPageNotSaved,     // %1 why
    HtmlConsole,
    HtmlNoConsole,
    HtmlConsoleCut,
    HtmlEvidenceError,    // %1 why the page could not be read

    Count // not a text
};

inline constexpr std::size_t kStringIdCount = static_cast<std::size_t>(StringId::Count);
using StringCatalogue = base::Catalogue<StringId, kStringIdCount>;

// Every text of the table, for the catalogues' test.
const StringCatalogue& stringCatalogue();

class StringTable {
public:
    explicit StringTable(Language language = Language::SimplifiedChinese) : language_(language) {}

    void setLanguage(Language language) { language_.store(language, std::memory_order_relaxed); }
    Language language() const { return language_.load(std::memory_order_relaxed); }

    // The text of id in the current language, or in the given one.
    std::string lookup(StringId id) const;
    static std::string lookup(StringId id, Language language);

    // The text of id in language with %1 to %9 replaced by the arguments in one pass (a "%" in an
    // argument stays as it is; a placeholder without an argument is left out).
    static std::string format(StringId id, Language language, std::initializer_list<std::string_view> arguments);

private:
    std::atomic<Language> language_;
};

} // namespace zelvane::runner
