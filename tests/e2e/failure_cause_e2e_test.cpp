// Every failure says why: zelvanetool-run against a profilehost that is stopped, asked on a port where
// nothing listens, or switched to a fault (503, an endless answer, a wrong token). Each case checks that
// the JSON, JUnit and HTML reports and the closing summary on standard error all name the cause, and
// that the log on standard output is the one the run always wrote. No browser starts in any case.
#include "profilehost_fixture.h"

#include "cli/tool_process.h"
#include "platform/port_probe.h"
#include "support/script_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

struct CauseCase {
    std::string name;
    std::vector<std::string> hostArgs; // profilehost's --fault ...
    enum class Target { Running, Stopped, NothingListens } target = Target::Running;
    bool wholeList = false;    // --all-profiles with a wrong token, instead of --profiles f-1
    std::string lang = "en";   // the run's --lang
    std::vector<std::string> causeHas; // "PORT" stands for the port tried
};

std::string replacePort(std::string text, int port) {
    for (auto at = text.find("PORT"); at != std::string::npos; at = text.find("PORT"))
        text.replace(at, 4, std::to_string(port));
    return text;
}

bool stampedLine(const std::string& line, const std::string& text) {
    static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    return line.size() == 20 + text.size() && std::regex_match(line.substr(0, 20), stamp) &&
           line.compare(20, std::string::npos, text) == 0;
}

TEST(FailureCauseEndToEnd, EveryReportAndTheSummaryNameTheCause) {
    using Target = CauseCase::Target;
    const std::vector<CauseCase> cases = {
        {"service stopped", {}, Target::Stopped, false, "en",
         {"the profile start request to 127.0.0.1:PORT failed: ", "Couldn't connect to server"}},
        {"service stopped, Chinese", {}, Target::Stopped, false, "zh",
         {"127.0.0.1:PORT", "Couldn't connect to server"}},
        {"wrong port", {}, Target::NothingListens, false, "en",
         {"the profile start request to 127.0.0.1:PORT failed: ", "port PORT"}},
        {"503", {"--fault", "refuse"}, Target::Running, false, "en",
         {"the profile start request to 127.0.0.1:PORT failed: HTTP status 503"}},
        {"endless answer", {"--fault", "endless"}, Target::Running, false, "en",
         {"the profile start request to 127.0.0.1:PORT failed: more than 8388608 bytes"}},
        {"wrong token", {}, Target::Running, true, "en", {"the profile list answer could not be read: invalid token"}},
        {"list 503", {"--fault", "refuse"}, Target::Running, true, "en",
         {"the profile list request to http://127.0.0.1:PORT/v1/profile/list failed: HTTP status 503"}},
    };
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work("zelvane-cause");
        ProfileHost host(c.hostArgs);
        ASSERT_TRUE(host.ready()) << host.log();
        int port = host.port();
        if (c.target == Target::Stopped) {
            host.process().terminate(std::chrono::milliseconds(15000));
        } else if (c.target == Target::NothingListens) {
            port = platform::pickFreeLoopbackPort();
            ASSERT_NE(port, 0);
        }
        const std::string script = work.file("script.json");
        std::ofstream(script, std::ios::binary) << scriptText({{3, "0"}});
        std::vector<std::string> args = {"run",      "--script",          script,
                                         "--port",   std::to_string(port), "--lang",
                                         c.lang,     "--report",          work.file("r.json"),
                                         "--junit",  work.file("r.xml"),  "--html",
                                         work.file("r.html"), "--program-dir", work.path().string()};
        if (c.wholeList)
            args.insert(args.end(), {"--all-profiles", "--token", "wrong-token", "--api-base",
                                     "http://127.0.0.1:" + std::to_string(port)});
        else
            args.insert(args.end(), {"--profiles", "f-1"});
        platform::Process p = startTool(work.path(), args);
        const ToolOutcome o = finishTool(p, work.path());
        EXPECT_EQ(o.status, 1) << o.err;

        // The log is the one the run always wrote: no cause in it.
        const std::vector<std::string> lines = o.lines();
        const bool english = c.lang == "en";
        if (c.wholeList) {
            // The start line, the list's start line, the (empty) list, the end line.
            ASSERT_EQ(lines.size(), 4u) << o.out;
            EXPECT_EQ(lines[2], "");
            if (english) {
                EXPECT_TRUE(stampedLine(lines[1], "Start online reading profile list...")) << lines[1];
            }
        } else {
            ASSERT_EQ(lines.size(), 5u) << o.out;
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
                      (std::vector<std::string>{"f-1", "f-1", "profileid=f-1"}));
        }
        if (english) {
            EXPECT_TRUE(stampedLine(lines.front(), "Start automated test task...")) << lines.front();
            EXPECT_TRUE(stampedLine(lines.back(), "Automated testing has been completed.")) << lines.back();
        }

        const auto json = nlohmann::json::parse(readText(work.path() / "r.json"), nullptr, false);
        ASSERT_TRUE(json.is_object());
        const std::string stored = c.wholeList ? json.value("profileListError", "")
                                               : json["profiles"][0].value("error", "");
        const std::string junit = readText(work.path() / "r.xml");
        const std::string html = readText(work.path() / "r.html");
        const std::string summary = o.err.substr(0, o.err.find('\n'));
        for (const std::string& part : c.causeHas) {
            const std::string text = replacePort(part, port);
            const std::string escaped = std::regex_replace(text, std::regex("'"), "&apos;");
            // The stored reports are in English whatever the run's language.
            EXPECT_NE(stored.find(text), std::string::npos) << stored;
            EXPECT_NE(junit.find(escaped), std::string::npos) << junit;
            EXPECT_NE(html.find(escaped), std::string::npos) << text;
            EXPECT_NE(summary.find(text), std::string::npos) << summary;
        }
        if (!english) {
            // Our own words in the user's language; the transport's words as it wrote them.
            EXPECT_NE(summary.find("向 127.0.0.1:" + std::to_string(port) + " 发出的启动配置文件请求失败"),
                      std::string::npos)
                << summary;
            EXPECT_NE(html.find("发出的启动配置文件请求失败"), std::string::npos);
        }
        EXPECT_NE(o.err.find("JSON report written to " + work.file("r.json") + "\n"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("HTML report written to " + work.file("r.html") + "\n"), std::string::npos) << o.err;
    }
}

} // namespace
} // namespace zelvane::test
