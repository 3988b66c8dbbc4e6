/*
 * Gives each typed reason its text and reads texts back into reasons. kTexts maps every ReasonId
 * from StoppedBeforeProfile on to its string, checked at compile time to run in id order; text()
 * formats the pattern in a language with up to two details, and fromText() matches a stored text
 * against every English pattern, keeping the match with the most details. reasonDetail() puts a
 * text from elsewhere on one line within kReasonDetailLimit bytes.
 */
#include "runner/reason.h"

#include "base/utf8.h"

#include <array>
#include <optional>
#include <utility>

namespace zelvane::runner {

namespace {

// The text of each typed reason, by ReasonId (None and Text have none).
constexpr std::array<std::pair<ReasonId, StringId>, 42> kTexts{{
    {ReasonId::StoppedBeforeProfile, StringId::ReasonStoppedBeforeProfile},
    {ReasonId::StoppedDuringProfile, StringId::ReasonStoppedDuringProfile},
    {ReasonId::StartRequestFailed, StringId::ReasonStartRequestFailed},
    {ReasonId::StartAnswerNotJson, StringId::ReasonStartAnswerNotJson},
    {ReasonId::StartAnswerNoStatus, StringId::ReasonStartAnswerNoStatus},
    {ReasonId::ProfileNotStarted, StringId::ReasonProfileNotStarted},
    {ReasonId::StartAnswerNoValue, StringId::ReasonStartAnswerNoValue},
    {ReasonId::ValueNotDebuggerAddress, StringId::ReasonValueNotDebuggerAddress},
    {ReasonId::NoProfileId, StringId::ReasonNoProfileId},
    {ReasonId::StopRequestFailed, StringId::ReasonStopRequestFailed},
    {ReasonId::CannotCreateFolder, StringId::ReasonCannotCreateFolder},
    {ReasonId::NotWholeNumber, StringId::ReasonNotWholeNumber},
    {ReasonId::VersionAnswerTooDeep, StringId::ReasonVersionAnswerTooDeep},
    {ReasonId::VersionAnswerNotJson, StringId::ReasonVersionAnswerNotJson},
    {ReasonId::EntryNotObject, StringId::ReasonEntryNotObject},
    {ReasonId::EntryNoType, StringId::ReasonEntryNoType},
    {ReasonId::EntryTypeNotWholeNumber, StringId::ReasonEntryTypeNotWholeNumber},
    {ReasonId::EntryNoContent, StringId::ReasonEntryNoContent},
    {ReasonId::NoPageTarget, StringId::ReasonNoPageTarget},
    {ReasonId::DevToolsFailed, StringId::ReasonDevToolsFailed},
    {ReasonId::DevToolsFailedBecause, StringId::ReasonDevToolsFailedBecause},
    {ReasonId::NavigationNotSent, StringId::ReasonNavigationNotSent},
    {ReasonId::NavigationFailed, StringId::ReasonNavigationFailed},
    {ReasonId::NoDataRow, StringId::ReasonNoDataRow},
    {ReasonId::StartRequestFailedAt, StringId::ReasonStartRequestFailedAt},
    {ReasonId::ProfileNotStartedSaying, StringId::ReasonProfileNotStartedSaying},
    {ReasonId::ListRequestFailed, StringId::ReasonListRequestFailed},
    {ReasonId::ListAnswerUnreadable, StringId::ReasonListAnswerUnreadable},
    {ReasonId::SessionNotAnswered, StringId::ReasonSessionNotAnswered},
    {ReasonId::RecorderNotInstalled, StringId::ReasonRecorderNotInstalled},
    {ReasonId::PageGone, StringId::ReasonPageGone},
    {ReasonId::PageConnectionEnded, StringId::ReasonPageConnectionEnded},
    {ReasonId::BlocksTooDeep, StringId::ReasonBlocksTooDeep},
    {ReasonId::LoopTooLong, StringId::ReasonLoopTooLong},
    {ReasonId::ValueTooLarge, StringId::ReasonValueTooLarge},
    {ReasonId::RepeatCountNotNumber, StringId::ReasonRepeatCountNotNumber},
    {ReasonId::ConditionNoOperator, StringId::ReasonConditionNoOperator},
    {ReasonId::ConditionNotNumbers, StringId::ReasonConditionNotNumbers},
    {ReasonId::ProfileFailedByScript, StringId::ReasonProfileFailedByScript},
    {ReasonId::BlocksNotMatched, StringId::ReasonBlocksNotMatched},
    {ReasonId::PageCut, StringId::ReasonPageCut},
    {ReasonId::EvidenceLimit, StringId::ReasonEvidenceLimit},
}};

// Each row must sit at its id's value minus 2 (None and Text are 0 and 1), and EvidenceLimit must
// be the last id, so an id added without its row, or a row out of place, stops the build.
constexpr bool inIdOrder() {
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        if (static_cast<std::size_t>(kTexts[i].first) != i + 2)
            return false;
    return static_cast<std::size_t>(ReasonId::EvidenceLimit) + 1 == kTexts.size() + 2;
}
static_assert(inIdOrder(), "every typed reason has its text, in ReasonId order");

StringId textOf(ReasonId id) {
    // Only for ids from StoppedBeforeProfile on; text() returns before this for None and Text.
    return kTexts[static_cast<std::size_t>(id) - 2].second;
}

// The pattern's literal parts between its placeholders %1, %2, ... (in order; placeholders are never
// adjacent in the table).
std::vector<std::string_view> literals(std::string_view pattern) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Only %1 to %9 count, and a '%' at the very end stays literal. For "a %1 b %2" the parts are
    // "a ", " b " and the empty tail.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            parts.push_back(pattern.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    parts.push_back(pattern.substr(start));
    return parts;
}

// Where the first detail of a two-detail reason ends, in the stored text: at the last occurrence of the
// literal between them (a folder may hold ": ", the system's message does not), or at the first where
// the second detail is a text from elsewhere, which may hold anything (an address or a status does not).
bool secondDetailIsFree(ReasonId id) {
    return id == ReasonId::StartRequestFailedAt || id == ReasonId::ProfileNotStartedSaying ||
           id == ReasonId::ListRequestFailed;
}

// The details of text when it has the pattern's form.
std::optional<std::vector<std::string>> match(std::string_view pattern, std::string_view text, bool splitAtFirst) {
    const auto parts = literals(pattern);
    const std::string_view head = parts.front(), tail = parts.back();
    // No placeholder: the text must equal the pattern and carries no details.
    if (parts.size() == 1)
        return text == pattern ? std::optional<std::vector<std::string>>(std::vector<std::string>{}) : std::nullopt;
    if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail))
        return std::nullopt;
    std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
    if (parts.size() == 2)
        return std::vector<std::string>{std::string(middle)};
    // A pattern with three or more placeholders is never matched.
    if (parts.size() != 3)
        return std::nullopt;
    // With the literal ": " between two details and the middle "x: y: z", the last occurrence
    // gives "x: y" and "z", the first gives "x" and "y: z".
    const std::size_t at = splitAtFirst ? middle.find(parts[1]) : middle.rfind(parts[1]);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::vector<std::string>{std::string(middle.substr(0, at)), std::string(middle.substr(at + parts[1].size()))};
}

} // namespace

Reason::Reason(ReasonId id, std::initializer_list<std::string_view> details) : id_(id) {
    // Each detail is copied into its own string, so the reason does not hold on to the caller's
    // text.
    for (auto detail : details)
        details_.emplace_back(detail);
}

Reason Reason::verbatim(std::string_view text) {
    // An empty text gives the None reason, which empty() reports as no reason.
    return text.empty() ? Reason() : Reason(ReasonId::Text, {text});
}

Reason Reason::fromText(std::string_view text) {
    if (text.empty())
        return {};
    // The form with the most placeholders wins: "status %1: %2" over "status %1", which takes it too.
    std::optional<Reason> best;
    for (const auto& [id, string] : kTexts)
        if (auto details = match(StringTable::lookup(string, Language::English), text, secondDetailIsFree(id))) {
            // On a tie the row found first stays; a later row wins only with more details.
            if (best && best->details_.size() >= details->size())
                continue;
            best = Reason(id);
            best->details_ = std::move(*details);
        }
    // A text that fits no pattern is kept whole as ReasonId::Text.
    return best ? std::move(*best) : verbatim(text);
}

std::string reasonDetail(std::string_view text) {
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        // Works one code point at a time and appends each whole, so a cut never splits a
        // character.
        const std::uint32_t c = base::decodeUtf8(text, i);
        std::string piece;
        // CR, LF and tab become a blank; other control characters and DEL are dropped.
        if (c == '\r' || c == '\n' || c == '\t')
            piece = " ";
        else if (c < 0x20 || c == 0x7f)
            continue;
        else
            base::appendUtf8(piece, c);
        // Blanks at the start and blanks after a blank are skipped, so any run of them becomes
        // one.
        if (piece == " " && (line.empty() || line.back() == ' '))
            continue;
        // Three bytes are kept for "...": a 300-byte ASCII line gives its first 197 bytes (less
        // trailing blanks) plus "...", 200 in all.
        if (line.size() + piece.size() > kReasonDetailLimit - 3) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            return line + "...";
        }
        line += piece;
    }
    // Trailing blanks are removed here too, as a blank is appended before the next piece is known.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string Reason::text(Language language) const {
    // A Text reason shows its one detail in every language.
    switch (id_) {
    case ReasonId::None:
        return {};
    case ReasonId::Text:
        return details_.empty() ? std::string() : details_.front();
    default:
        break;
    }
    // Missing details format as empty text.
    const std::string_view a = details_.size() > 0 ? std::string_view(details_[0]) : std::string_view();
    const std::string_view b = details_.size() > 1 ? std::string_view(details_[1]) : std::string_view();
    return StringTable::format(textOf(id_), language, {a, b});
}

std::ostream& operator<<(std::ostream& out, const Reason& reason) {
    return out << reason.english();
}

} // namespace zelvane::runner
