// Reasons: every typed reason's English text is the text the reports always stored and reads back as the
// same reason; its Chinese text is its own; texts from elsewhere stay as written. The start answer is read
// once for the run and the recording: what it says, in the order it is checked.
#include "runner/profile_start.h"
#include "runner/reason.h"

#include <gtest/gtest.h>

#include <set>

using namespace zelvane::runner;

namespace {

struct Known {
    Reason reason;
    const char* english;
};

// Every typed reason with the English text the reports carry.
const Known kKnown[] = {
    {Reason(ReasonId::StoppedBeforeProfile), "the run was stopped before this profile"},
    {Reason(ReasonId::StoppedDuringProfile), "the run was stopped during this profile"},
    {Reason(ReasonId::StartRequestFailed), "the profile start request failed"},
    {Reason(ReasonId::StartAnswerNotJson), "the start answer is not JSON"},
    {Reason(ReasonId::StartAnswerNoStatus), "the start answer has no status"},
    {Reason(ReasonId::ProfileNotStarted, {"busy"}), "the profile was not started: status busy"},
    {Reason(ReasonId::StartAnswerNoValue), "the start answer has no \"value\""},
    {Reason(ReasonId::ValueNotDebuggerAddress, {"ws://x"}), "the start answer's \"value\" is no debugger address: ws://x"},
    {Reason(ReasonId::NoProfileId), "no profile ID"},
    {Reason(ReasonId::StopRequestFailed), "the profile stop request failed"},
    {Reason(ReasonId::CannotCreateFolder, {"/p/a: b/ScreenShot/", "Not a directory"}),
     "cannot create the folder /p/a: b/ScreenShot/: Not a directory"},
    {Reason(ReasonId::NotWholeNumber, {"x1"}), "'x1' is not a valid integer value"},
    {Reason(ReasonId::VersionAnswerTooDeep), "version answer nested too deeply"},
    {Reason(ReasonId::VersionAnswerNotJson), "version answer is not JSON"},
    {Reason(ReasonId::EntryNotObject), "a script entry is not an object"},
    {Reason(ReasonId::EntryNoType), "a script entry has no \"type\""},
    {Reason(ReasonId::EntryTypeNotWholeNumber), "a script entry's \"type\" is not a whole number"},
    {Reason(ReasonId::EntryNoContent), "a script entry has no \"content\""},
    {Reason(ReasonId::NoPageTarget), "the browser has no page target"},
    {Reason(ReasonId::DevToolsFailed), "the DevTools connection failed"},
    {Reason(ReasonId::DevToolsFailedBecause, {"refused"}), "the DevTools connection failed: refused"},
    {Reason(ReasonId::NavigationNotSent), "the navigation command could not be sent"},
    {Reason(ReasonId::NavigationFailed, {"gone"}), "the navigation failed: gone"},
    {Reason(ReasonId::NoDataRow), "no data row"},
    {Reason(ReasonId::StartRequestFailedAt, {"127.0.0.1:35001", "Failed to connect: Couldn't connect to server"}),
     "the profile start request to 127.0.0.1:35001 failed: Failed to connect: Couldn't connect to server"},
    {Reason(ReasonId::ProfileNotStartedSaying, {"busy", "in use: elsewhere"}),
     "the profile was not started: status busy: in use: elsewhere"},
    {Reason(ReasonId::ListRequestFailed, {"https://api.example/v1/profile/list", "HTTP status 503"}),
     "the profile list request to https://api.example/v1/profile/list failed: HTTP status 503"},
    {Reason(ReasonId::ListAnswerUnreadable, {"invalid token"}), "the profile list answer could not be read: invalid token"},
    {Reason(ReasonId::SessionNotAnswered, {"30"}), "the browser did not answer the session request within 30 s"},
};

// Whether text holds a character of the CJK Unified Ideographs block (U+4E00 to U+9FFF).
bool hasHanCharacter(const std::string& text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if ((lead == 0xE4 && static_cast<unsigned char>(text[i + 1]) >= 0xB8) || (lead >= 0xE5 && lead <= 0xE9))
            return true;
    }
    return false;
}

} // namespace

TEST(Reason, EveryTypedReasonIsItsStoredTextBothWaysAndHasAChineseTextOfItsOwn) {
    std::set<ReasonId> seen;
    for (const auto& known : kKnown) {
        SCOPED_TRACE(known.english);
        seen.insert(known.reason.id());
        EXPECT_EQ(known.reason.english(), known.english);
        EXPECT_EQ(Reason::fromText(known.english), known.reason);
        const std::string chinese = known.reason.text(Language::SimplifiedChinese);
        EXPECT_NE(chinese, known.english);
        EXPECT_TRUE(hasHanCharacter(chinese)) << chinese;
        for (const auto& detail : known.reason.details())
            EXPECT_NE(chinese.find(detail), std::string::npos) << chinese;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(ReasonId::SessionNotAnswered) - 1); // all but None and Text
    EXPECT_EQ(Reason(ReasonId::ProfileNotStarted, {"busy"}).text(Language::SimplifiedChinese),
              "配置文件未启动：状态为 busy");
}

TEST(Reason, TextsFromElsewhereStayAsWrittenInEveryLanguage) {
    for (const char* text : {"no such element: Unable to locate element", "the profile start request failed!",
                             "status busy", "cut \xE4\xB8", "%1 %2"}) {
        SCOPED_TRACE(text);
        const Reason reason = Reason::fromText(text);
        EXPECT_EQ(reason.id(), ReasonId::Text);
        EXPECT_EQ(reason.english(), text);
        EXPECT_EQ(reason.text(Language::SimplifiedChinese), text);
    }
    // A driver's text is never read as one of the runner's, whatever it says.
    EXPECT_EQ(Reason::verbatim("the profile start request failed").text(Language::SimplifiedChinese),
              "the profile start request failed");
    // No text is no reason; a stored text assigned reads back as its reason.
    EXPECT_TRUE(Reason::fromText("").empty());
    EXPECT_TRUE(Reason::verbatim("").empty());
    Reason stored;
    stored = "the run was stopped during this profile";
    EXPECT_EQ(stored.id(), ReasonId::StoppedDuringProfile);
    // A detail holding a placeholder is not filled again.
    EXPECT_EQ(Reason(ReasonId::NotWholeNumber, {"%2"}).text(Language::SimplifiedChinese), "“%2”不是有效的整数");
}

TEST(Reason, DetailsFromElsewhereAreOneLineCutAtACharacter) {
    const std::string han = "\xE4\xB8\xAD"; // one character, three bytes
    std::string longText;
    for (int i = 0; i < 100; ++i)
        longText += han;
    struct Case {
        std::string in, out;
    } cases[] = {
        {"refused", "refused"},
        {"a\r\nb\tc  d\n", "a b c d"},
        {"bell\x07 and nul", "bell and nul"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {std::string(300, 'x'), std::string(kReasonDetailLimit - 3, 'x') + "..."},
        {longText, longText.substr(0, 65 * 3) + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string detail = reasonDetail(c.in);
        EXPECT_EQ(detail, c.out);
        EXPECT_LE(detail.size(), kReasonDetailLimit);
    }
}

TEST(ProfileStartAnswer, IsReadInOneOrderForTheRunAndTheRecording) {
    struct Case {
        const char* answer;
        bool started;
        Reason failure;
        const char* debuggerUrl;
    } cases[] = {
        {R"({"status":"OK","value":"http://127.0.0.1:9222"})", true, {}, "http://127.0.0.1:9222"},
        {R"({"status":"OK"})", true, Reason(ReasonId::StartAnswerNoValue), ""},
        {R"({"status":"ok","value":"http://h:1"})", false, Reason(ReasonId::ProfileNotStartedSaying, {"ok", "http://h:1"}),
         ""},
        {R"({"status":"busy","value":"the profile is open\non another machine"})", false,
         Reason(ReasonId::ProfileNotStartedSaying, {"busy", "the profile is open on another machine"}), ""},
        {R"({"status":"busy","value":""})", false, Reason(ReasonId::ProfileNotStarted, {"busy"}), ""},
        {R"({"status":7})", false, Reason(ReasonId::ProfileNotStarted, {"7"}), ""},
        {R"({"value":"http://h:1"})", false, Reason(ReasonId::StartAnswerNoStatus), ""},
        {"not json", false, Reason(ReasonId::StartAnswerNotJson), ""},
        {"[1]", false, Reason(ReasonId::StartAnswerNotJson), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const ProfileStart start = readStartAnswer(c.answer);
        EXPECT_TRUE(start.answered);
        EXPECT_EQ(start.answer, c.answer);
        EXPECT_EQ(start.started, c.started);
        EXPECT_EQ(start.failure, c.failure);
        EXPECT_EQ(start.debuggerUrl, c.debuggerUrl);
    }
    const ProfileStart withDriver = readStartAnswer(R"({"status":"OK","value":"http://h:1","chromedriver":"/d"})");
    EXPECT_EQ(withDriver.chromedriver, std::optional<std::string>("/d"));
}
