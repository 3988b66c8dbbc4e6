#pragma once
// What the script module tells the user in words: why an imported step was left out or kept only partly,
// why a file could not be imported, what the recorder could not record. A notice is an id and its values,
// never a finished sentence, so the host shows it in its own language: each id has one English and one
// Simplified Chinese template (notice.cpp, a base::Catalogue) with numbered placeholders %1, %2, ... that
// the values fill.
// Values that come from the source file or the page (a selector, a step kind, an address) are inserted as
// they are; a value may also be notices of the module's own, shown in the same language.
// Pure values and functions, any thread.

#include "base/catalogue.h"
#include "script/language.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::script {

enum class NoticeId {
    // An import warning's line: the source step's number, its kind, the reasons.
    StepWarning,

    // Why a source step was left out or kept only partly.
    NotStepObject,
    NoStepType,
    UnknownStepType,
    NotCommandObject,
    NoActionForCommand,
    NoMouseMove,
    ClosePageNoAction,
    CloseWindowNoAction,
    NoExpressionWait,
    CustomStepUnknown,
    NoNetworkEmulation,
    NoListOption,
    NoEcho,
    OtherTab,
    FrameByPosition,
    TextSelectorOwnText,
    ButtonClickNoAction,
    ReplayedAsSingleClick,
    ClickOffsetNotKept,
    WaitsForPresenceOnly,
    PresentNotVisible,
    NoMobileEmulation,
    NoUrl,
    NoWidthAndHeight,
    KeyNotTyped,
    ScrollInElement,
    ScrollUpOrSideways,
    NoSelectors,
    ShadowRootPaths,
    NoUsableSelector,
    NoneReadable,
    NoTarget,
    ResultNotStored,
    RelativeAddressNoBase,
    SizeNotWidthByHeight,
    NoMilliseconds,
    NoScript,
    NoParentFrame,
    FrameOnlyById,
    KeysTypedAsWritten,
    ConditionAsScript,
    ComparedAsText,
    LoopStopsAfter,
    VerifyStopsProfile,
    NoBlockToEnd,
    NoIfForElse,
    NoLoopToLeave,
    NoDoForRepeatIf,
    DoEndsWithRepeatIf,
    EndsLeftOutBlock,
    NotAVariableName,
    NoAttributeInTarget,

    // Why a locator gave no find step.
    CssNotConverted,
    AriaNoFind,
    PierceNoFind,
    UnknownLocator,

    // Why a CSS selector has no XPath form.
    CssEmpty,
    CssSibling,
    CssSelectorList,
    CssCombinatorAtEnd,
    CssPseudo,
    CssEscape,
    CssUnexpected,
    CssNameMissingAtEnd,
    CssSelectorMissing,
    CssAttributeNotClosed,
    CssQuoteNotClosed,
    CssCaseFlags,
    CssOperator,

    // Why nothing was imported, and the formats these errors name.
    NotJson,
    NotAnyFormat,
    WrongFormat,
    FormatScript,
    FormatDevTools,
    FormatSeleniumIde,
    FormatRecognised,
    TestNameSideOnly,
    NoTest,
    NoTestNamed,
    NoTestNamedAmong,
    NoCommands,

    // The recorder's notes.
    TypedNotWebAddress,
    NewTab,
    NewTabAt,
    OtherSiteFrame,
    OtherSiteFrameNoLocator,
    UnreadableRecorderMessage,
    NoLocator,
    OtherSiteFrameStep,
    FrameWithoutUniqueId,
    OuterDocument,
    PasswordField,
    PasswordFieldEnter,
};

inline constexpr int kNoticeIdCount = static_cast<int>(NoticeId::PasswordFieldEnter) + 1;
using NoticeCatalogue = base::Catalogue<NoticeId, kNoticeIdCount>;

// Every notice's texts, for the catalogues' test.
const NoticeCatalogue& noticeCatalogue();

struct Notice;

// One value of a notice: text from outside, inserted as it is, or notices of the module's own, shown in
// the notice's language and joined as reasons are ("; "). It comes before Notice, which holds a vector
// of it: a vector of a type still incomplete may be declared, but clang builds one only of a complete type.
struct NoticeArg {
    // Defined below Notice: each builds the vector of notices.
    NoticeArg(std::string outside);
    NoticeArg(const char* outside);
    NoticeArg(Notice own);
    NoticeArg(std::vector<Notice> own);

    std::string verbatim;
    std::vector<Notice> own; // when not empty, shown instead of verbatim

    bool operator==(const NoticeArg&) const;
};

struct Notice {
    NoticeId id{};
    std::vector<NoticeArg> args{}; // fill %1, %2, ... in order

    std::string text(Language language = Language::English) const;
    bool operator==(const Notice&) const;
};

inline NoticeArg::NoticeArg(std::string outside) : verbatim(std::move(outside)) {}
inline NoticeArg::NoticeArg(const char* outside) : verbatim(outside) {}
inline NoticeArg::NoticeArg(Notice own) : own{std::move(own)} {}
inline NoticeArg::NoticeArg(std::vector<Notice> own) : own(std::move(own)) {}
inline bool NoticeArg::operator==(const NoticeArg& other) const {
    return verbatim == other.verbatim && own == other.own;
}

// The template of id in language, placeholders unfilled.
std::string_view noticeTemplate(NoticeId id, Language language);

// Notices as one text, joined by the language's separator of reasons.
std::string joinNotices(const std::vector<Notice>& notices, Language language);

} // namespace zelvane::script
