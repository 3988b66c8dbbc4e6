// Reasons: every typed reason's English text is the text the reports always stored and reads back as the
// same reason; its Chinese text is its own; texts from elsewhere stay as written. The start answer is read
// once for the run and the recording: what it says, in the order it is checked.
#include "runner/profile_start.h"
#include "runner/reason.h"

#include <gtest/gtest.h>


using namespace zelvane::runner;

namespace {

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

TEST(Reason, EveryTypedReasonReadsBackFromItsStoredTextAndHasAChineseTextOfItsOwn) {
    for (int i = static_cast<int>(ReasonId::Text) + 1; i <= static_cast<int>(ReasonId::SessionNotAnswered); ++i) {
        const auto id = static_cast<ReasonId>(i);
        SCOPED_TRACE(i);
        // As many details as the text shows: the text of a reason given two tells.
        const std::string shown = Reason(id, {"<d1>", "<d2>"}).english();
        Reason reason(id);
        if (shown.find("<d2>") != std::string::npos)
            reason = Reason(id, {"/p/a b", "in use"});
        else if (shown.find("<d1>") != std::string::npos)
            reason = Reason(id, {"x 1"});
        EXPECT_EQ(Reason::fromText(reason.english()), reason) << reason.english();
        const std::string chinese = reason.text(Language::SimplifiedChinese);
        EXPECT_NE(chinese, reason.english());
        EXPECT_TRUE(hasHanCharacter(chinese)) << chinese;
        for (const auto& detail : reason.details())
            EXPECT_NE(chinese.find(detail), std::string::npos) << chinese;
    }
}

TEST(Reason, StoredTextsReadBackWhereADetailHoldsTheSeparator) {
    // The texts reports hold; a folder may hold ": ", and so may a service's text after the status.
    struct Case {
        Reason reason;
        const char* english;
    } cases[] = {
        {Reason(ReasonId::CannotCreateFolder, {"/p/a: b/ScreenShot/", "Not a directory"}),
         "cannot create the folder /p/a: b/ScreenShot/: Not a directory"},
        {Reason(ReasonId::ProfileNotStartedSaying, {"busy", "in use: elsewhere"}),
         "the profile was not started: status busy: in use: elsewhere"},
        {Reason(ReasonId::StartRequestFailedAt, {"127.0.0.1:35001", "Failed to connect: Couldn't connect to server"}),
         "the profile start request to 127.0.0.1:35001 failed: Failed to connect: Couldn't connect to server"},
        {Reason(ReasonId::ProfileNotStarted, {"busy"}), "the profile was not started: status busy"},
        {Reason(ReasonId::SessionNotAnswered, {"30"}), "the browser did not answer the session request within 30 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(c.reason.english(), c.english);
        EXPECT_EQ(Reason::fromText(c.english), c.reason);
    }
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
