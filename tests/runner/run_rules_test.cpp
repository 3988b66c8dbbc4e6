/*
 * Checks the small rule helpers a run relies on, each against fixed inputs and expected outputs:
 * time stamps and profile-list text for logs, file names made from profile IDs, window sizes and
 * whole numbers read from step contents, typed text split into units, the driver file table, the
 * driver port search, and the reading of debugger addresses and version answers. The helpers share
 * no state, so each test stands alone. Only the port search has its free-port check, random draw
 * and pauses passed in, which lets the tests trace every candidate it tries.
 */
#include "runner/action_rules.h"
#include "runner/attach_rules.h"
#include "runner/driver_table.h"
#include "runner/run_observer.h"
#include "runner/log_text.h"
#include "runner/safe_file_name.h"
#include "support/recording_sleeper.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

using namespace zelvane;
using namespace zelvane::runner;

TEST(RunText, TimeStampHasTheFixedShape) {
    // The tm is filled field by field and turned into a time point with mktime, which reads it as
    // local time; a tm_isdst of -1 lets mktime decide daylight saving, so formatting it back gives
    // the same wall-clock text in any zone.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 5;
    tm.tm_hour = 7;
    tm.tm_min = 3;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    EXPECT_EQ(timeStamp(when), "2026-01-05 07:03:09");
    // Only the shape is checked here, because timeStampedLine stamps the current clock.
    EXPECT_TRUE(std::regex_match(timeStampedLine("x y"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d x y)")));
}

TEST(RunText, ProfileListTextEndsEveryEntryWithALineBreak) {
    // Blank and empty entries each still get their own line break, so {""} yields one "\n" while
    // an empty list yields nothing.
    EXPECT_EQ(profileListText({"a", " ", "b"}), "a\n \nb\n");
    EXPECT_EQ(profileListText({}), "");
    EXPECT_EQ(profileListText({""}), "\n");
}

TEST(RunText, SafeFileNameCannotLeaveItsFolderAndNeverCollides) {
    struct Case {
        const char* id;
        const char* name;
    } cases[] = {
        // Only safe characters: the ID as it is.
        {"p1", "p1"},
        {"a_b", "a_b"},
        {"v1.2", "v1.2"},
        {"你好", "你好"},
        {"CONSOLE", "CONSOLE"},
        {"COM0", "COM0"},
        {".x", ".x"},
        // Unsafe bytes and "%" itself are percent-encoded.
        {"a/b", "a%2Fb"},
        {"a%2Fb", "a%252Fb"},
        {"50%", "50%25"},
        {"..\\..\\x", "%2E%2E%5C%2E%2E%5Cx"},
        {"../etc", "%2E%2E%2Fetc"},
        {"a..b", "a%2E%2Eb"},
        {"a__b", "a__b"},
        {"c:x", "c%3Ax"},
        {"t\tab\x7f", "t%09ab%7F"},
        {"a*b?c\"<>|", "a%2Ab%3Fc%22%3C%3E%7C"},
        // Trailing dots and blanks.
        {"a.", "a%2E"},
        {"a ", "a%20"},
        {"a. .", "a%2E%20%2E"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"a b", "a b"},
        // Names reserved on Windows, with or without an extension, in any case.
        {"CON", "%43ON"},
        {"nul.txt", "%6Eul.txt"},
        {"Aux", "%41ux"},
        {"prn .x", "%70rn .x"},
        {"com1", "%63om1"},
        {"LPT9.a.b", "%4CPT9.a.b"},
    };
    // Because "%" is itself encoded ("50%" becomes "50%25"), an ID that already looks encoded,
    // such as "a%2Fb", becomes "a%252Fb" and not the name of "a/b"; the set gathers every produced
    // name, and its size matching the case count shows that no two IDs here share a name.
    std::set<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(safeFileName(c.id), c.name);
        names.insert(safeFileName(c.id));
    }
    EXPECT_EQ(names.size(), std::size(cases));
}

TEST(ActionRules, WindowSizeSeparatorChoice) {
    struct Case {
        const char* content;
        std::vector<std::string> parts;
    } cases[] = {
        {"1280x800", {"1280", "800"}},
        {"1280,800", {"1280", "800"}},
        {"1280;800", {"1280", "800"}},
        {"1280|800", {"1280", "800"}},
        {"1280X800", {"1280X800"}},
        {"800", {"800"}},
        {"1x2,3", {"1x2", "3"}},
        {"1;2x3", {"1", "2x3"}},
        {" 1 , 2 ,3", {" 1 ", " 2 ", "3"}},
        {"", {""}},
    };
    // The cases show the order of separators: a comma or semicolon wins over "x" ("1x2,3" gives
    // "1x2" and "3"), an uppercase "X" never splits, parts keep their blanks, and empty input is
    // one empty part.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(splitWindowSize(c.content), c.parts);
    }
}

TEST(ActionRules, WholeNumbers) {
    // "$10" gives 16, like "0x10" below, so both prefixes are read as hexadecimal; a leading blank
    // is accepted but a trailing one is not, and "2147483648", one past the 32-bit maximum, is
    // refused.
    EXPECT_EQ(wholeNumberOrThrow("1280"), 1280);
    EXPECT_EQ(wholeNumberOrThrow("-5"), -5);
    EXPECT_EQ(wholeNumberOrThrow(" 800"), 800);
    EXPECT_EQ(wholeNumberOrThrow("$10"), 16);
    for (const char* bad : {"", " ", "1 ", "abc", "1.5", "99999999999", "2147483648"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(wholeNumberOrThrow(bad), std::invalid_argument);
    }
    // wholeNumberOr returns its fallback for the inputs that make wholeNumberOrThrow throw, and
    // the same number otherwise.
    EXPECT_EQ(wholeNumberOr("abc", 4000), 4000);
    EXPECT_EQ(wholeNumberOr("250", 4000), 250);
    EXPECT_EQ(wholeNumberOr("-250", 4000), -250);
    EXPECT_EQ(wholeNumberOr("99999999999", 4000), 4000);
    EXPECT_EQ(wholeNumberOr(" 5000", 4000), 5000);
    EXPECT_EQ(wholeNumberOr("0x10", 4000), 16);
}

TEST(ActionRules, TypingUnitsAreCodePointsWithLineBreaksAsEnter) {
    using V = std::vector<std::string>;
    // Each code point is one unit; a CRLF pair or a lone LF becomes the single unit "\x13", while
    // a lone CR stays as it is; the byte "\xff", which is not valid UTF-8, passes through as a
    // unit of its own.
    EXPECT_EQ(typingUnits("first\r\nsecond"), (V{"f", "i", "r", "s", "t", "\x13", "s", "e", "c", "o", "n", "d"}));
    EXPECT_EQ(typingUnits("a\nb\rc"), (V{"a", "\x13", "b", "\r", "c"}));
    EXPECT_EQ(typingUnits("浏览器😀é"), (V{"浏", "览", "器", "😀", "é"}));
    EXPECT_EQ(typingUnits("a\xff"
                          "b"),
              (V{"a", "\xff", "b"}));
    EXPECT_TRUE(typingUnits("").empty());
}

TEST(DriverTable, ExactTextLookupOnly) {
    // The lookup matches exact text only: "104 " and "0104" miss even though they name 104 as
    // numbers, and versions between the listed ones get no file.
    EXPECT_EQ(driverTable().size(), 16u);
    for (const char* known :
         {"79", "86", "89", "90", "92", "94", "96", "98", "100", "101", "102", "103", "104", "105", "106", "107"}) {
        SCOPED_TRACE(known);
        auto name = driverFileNameForVersion(known);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, std::string("chromedriver") + known + std::string(kExecutableSuffix));
    }
    for (const char* unknown :
         {"", "78", "80", "87", "88", "91", "93", "95", "97", "99", "108", "156", "104 ", "0104"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(driverFileNameForVersion(unknown));
    }
}

TEST(AttachRules, PortSearchTakesTheFirstFreeCandidate) {
    test::RecordingSleeper sleeper;
    // The candidates 1024, 1025 and 1026 fail, each followed by a 1 ms pause, and 1027 is taken;
    // with a random draw of 0 the search therefore starts at 1024.
    auto port = chooseDriverPort([](std::uint16_t p) { return p >= 1027; }, [](int) { return 0; }, sleeper);
    EXPECT_EQ(port, 1027);
    EXPECT_EQ(sleeper.pauses(), (std::vector<long long>{1, 1, 1}));
}

TEST(AttachRules, PortSearchFallsBackAbove15000) {
    test::RecordingSleeper sleeper;
    std::vector<int> asked;
    auto random = [&](int n) {
        asked.push_back(n);
        return n - 1;
    };
    auto port = chooseDriverPort([](std::uint16_t) { return false; }, random, sleeper);
    // The draw of 9515 - 1 = 9514 starts the search at 1024 + 9514 = 10538; every candidate up to
    // 15000 fails, so the fallback draw of 255 - 1 = 254 gives 58163 + 254.
    EXPECT_EQ(port, 58163 + 254);
    EXPECT_EQ(asked, (std::vector<int>{9515, 255}));
    // From 10538 up to 15000 every candidate is tested, each followed by a 1 ms pause.
    EXPECT_EQ(sleeper.pauses().size(), 15000u - 10538u + 1u);
}

TEST(AttachRules, DebuggerAddressAndPort) {
    EXPECT_EQ(debuggerAddressFromUrl("http://127.0.0.1:9222"), "127.0.0.1:9222");
    EXPECT_EQ(debuggerAddressFromUrl("http://"), "");
    EXPECT_EQ(debuggerHostFromAddress("127.0.0.2:9222"), "127.0.0.2");
    EXPECT_EQ(debuggerPortFromAddress("127.0.0.1:9222"), 9222);
    EXPECT_EQ(debuggerPortFromAddress("h:1234567"), 12345);
    EXPECT_THROW(debuggerPortFromAddress("127.0.0.1"), std::invalid_argument);
    EXPECT_THROW(debuggerPortFromAddress("h:92a2"), std::invalid_argument);
}

TEST(AttachRules, MajorVersionFromVersionAnswer) {
    // The major version is the digits between "Chrome/" and the first dot, so "Chrome/104" without
    // a dot, a missing slash or a missing Browser key each give "".
    EXPECT_EQ(majorVersionFromVersionAnswer(R"( {"Browser":"Chrome/104.0.5112.81"} )"), "104");
    EXPECT_EQ(majorVersionFromVersionAnswer(R"({"Browser":"Chrome104"})"), "");
    EXPECT_EQ(majorVersionFromVersionAnswer(R"({"Browser":"Chrome/104"})"), "");
    EXPECT_EQ(majorVersionFromVersionAnswer(R"({"Browser":""})"), "");
    EXPECT_EQ(majorVersionFromVersionAnswer(R"({"Protocol-Version":"1.3"})"), "");
    EXPECT_ANY_THROW(majorVersionFromVersionAnswer("<html>"));
    // Read leniently, like every other answer.
    EXPECT_EQ(majorVersionFromVersionAnswer("{\"Browser\":\"Chrome/104.0.5112.81\"}\r\n<end>"), "104");
    // Only the first JSON value in the answer counts; any text after it is ignored.
    EXPECT_EQ(majorVersionFromVersionAnswer(R"({"Browser":"Chrome/105.0"} {"Browser":"Chrome/1.0"})"), "105");
    // Control characters around the answer are trimmed, as they always were (found by fuzzing).
    EXPECT_EQ(majorVersionFromVersionAnswer("\x01{\"Browser\":\"Chrome/106.0\"}\t"), "106");
    EXPECT_EQ(majorVersionFromVersionAnswer("\x01null\t"), "");
    // An answer nested 600 levels deep is refused with invalid_argument rather than read.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    EXPECT_THROW(majorVersionFromVersionAnswer(R"({"Browser":"Chrome/104.0","x":)" + deep + "}"),
                 std::invalid_argument);
}

TEST(RunObserver, OutcomeNames) {
    // ScriptHarness::outcomes joins exactly these strings, so its expected texts rest on them.
    EXPECT_STREQ(stepOutcomeName(StepOutcome::Ok), "ok");
    EXPECT_STREQ(stepOutcomeName(StepOutcome::NotFound), "not-found");
    EXPECT_STREQ(stepOutcomeName(StepOutcome::Failed), "failed");
    EXPECT_STREQ(stepOutcomeName(StepOutcome::Skipped), "skipped");
}
