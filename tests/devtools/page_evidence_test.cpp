// The console's messages as the failure evidence keeps them: which are kept, how each reads as one line
// (an exception with its first stack frame), and their bounds; and the saved page's header.
#include "devtools/page_evidence.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelvane::devtools;

// consoleLineOf turns one DevTools event (a method plus its params text) into a console line,
// setting timestamp and wanted through its out-parameters. Error and warning console calls are
// kept, with args joined by spaces: strings and numbers by value, objects by description. A stack
// frame adds the function and url with line and column plus one, so 2 and 4 read :3:5. An
// exception keeps the first line of its description; without a stack trace it uses
// exceptionDetails' own url, where 0 and 0 give :1:1. Log entries of error level are kept with
// their url in parentheses. Log and info entries, other methods and bad JSON are dropped.
TEST(ConsoleLine, KeepsErrorsWarningsAndExceptionsAsOneLineEach) {
    struct Case {
        const char* method;
        const char* params;
        bool wanted;
        const char* line;
        double timestamp;
    } cases[] = {
        {"Runtime.consoleAPICalled",
         R"({"type":"error","args":[{"type":"string","value":"bad"},{"type":"number","value":42}],"timestamp":5,
             "stackTrace":{"callFrames":[{"functionName":"f","url":"http://h/p","lineNumber":2,"columnNumber":4}]}})",
         true, "error: bad 42 (f (http://h/p:3:5))", 5},
        {"Runtime.consoleAPICalled", R"({"type":"warning","args":[{"type":"object","description":"Object"}],"timestamp":6})",
         true, "warning: Object", 6},
        {"Runtime.consoleAPICalled", R"({"type":"log","args":[{"type":"string","value":"hello"}],"timestamp":7})",
         false, "", 0},
        {"Runtime.exceptionThrown",
         R"({"timestamp":8,"exceptionDetails":{"text":"Uncaught","exception":{"type":"object",
             "description":"Error: boom\n    at http://h/p:12:11"},
             "stackTrace":{"callFrames":[{"functionName":"throwOnce","url":"http://h/p","lineNumber":11,"columnNumber":10}]}}})",
         true, "exception: Uncaught Error: boom at throwOnce (http://h/p:12:11)", 8},
        {"Runtime.exceptionThrown",
         R"({"timestamp":9,"exceptionDetails":{"text":"Uncaught SyntaxError: x","url":"http://h/s.js","lineNumber":0,"columnNumber":0}})",
         true, "exception: Uncaught SyntaxError: x at http://h/s.js:1:1", 9},
        {"Log.entryAdded", R"({"entry":{"level":"error","text":"Failed to load resource","url":"http://h/x.png","timestamp":10}})",
         true, "error: Failed to load resource (http://h/x.png)", 10},
        {"Log.entryAdded", R"({"entry":{"level":"info","text":"fine"}})", false, "", 0},
        {"Page.loadEventFired", R"({"timestamp":1})", false, "", 0},
        {"Runtime.consoleAPICalled", "not json", false, "", 0},
        {"Runtime.consoleAPICalled", R"({"type":"error","args":[{"type":"string","value":"two\nlines\tand tab"}]})",
         true, "error: two lines and tab", 0},
    };
    // Newlines and tabs inside a value become single spaces, as the last case shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.params);
        double timestamp = 0;
        // wanted starts true, so a dropped case shows that the call set it to false.
        bool wanted = true;
        const std::string line = consoleLineOf(c.method, c.params, timestamp, wanted);
        EXPECT_EQ(wanted, c.wanted);
        // Line and timestamp are checked only for kept cases; for dropped ones only wanted counts.
        if (c.wanted) {
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(timestamp, c.timestamp);
        }
    }
}

// wanted starts false here, so the call must set it. The first text is far longer than the bound,
// and only the resulting length is checked. The second pins the exact cut next to a multi-byte
// character.
TEST(ConsoleLine, IsCutAtItsBoundOnACharacterAndMadeWellFormed) {
    const std::string longText(3000, 'x');
    double timestamp = 0;
    bool wanted = false;
    std::string line = consoleLineOf("Runtime.consoleAPICalled",
                                     R"({"type":"error","args":[{"type":"string","value":")" + longText + "\xc3\xa9" +
                                         R"("}]})",
                                     timestamp, wanted);
    EXPECT_TRUE(wanted);
    EXPECT_EQ(line.size(), kMaxConsoleLineBytes);
    line = consoleLineOf("Runtime.consoleAPICalled",
                         R"({"type":"error","args":[{"type":"string","value":")" + std::string(992, 'y') + "\xc3\xa9" +
                             R"("}]})",
                         timestamp, wanted);
    // "error: " + 992 bytes leaves one byte for the two-byte character: it is left out whole.
    EXPECT_EQ(line, "error: " + std::string(992, 'y'));
}

// savedPageHtml puts a fixed head in front of the snapshot: a doctype, a UTF-8 charset meta and a
// Content-Security-Policy meta. The policy starts with default-src 'none' and allows only inline
// styles and data: images and fonts.
TEST(SavedPage, StartsWithAPolicyThatRunsNothingAndFetchesNothing) {
    PageSnapshot snapshot;
    snapshot.html = "<!DOCTYPE html><html><head><title>t</title></head><body>b</body></html>";
    std::string html = savedPageHtml(snapshot, "cut");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
                         "content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:;",
                         0),
              0u)
        << html;
    // With cut false, the note passed in is not written at all.
    EXPECT_EQ(html.find("cut"), std::string::npos);
    // The page's own doctype is not left in front of its <html>, which follows the head after a
    // newline.
    EXPECT_NE(html.find("\n<html><head><title>t</title>"), std::string::npos);
    snapshot.cut = true;
    html = savedPageHtml(snapshot, "the page was cut");
    // With cut true, the note appears ahead of the page's <html>.
    EXPECT_LT(html.find("the page was cut"), html.find("<html>"));
}
