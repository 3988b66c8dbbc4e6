// Screenshots on failure and the HTML report, end to end: profilehost starts real Chromium profiles,
// zelvanetool-run runs a passing and a failing script in them, the reports are merged and turned into
// HTML, and a second headless Chromium opens the page from disk through ChromeDriver and our own
// WebDriver client, to see what a person would see.
#include "chromium_fixture.h"
#include "profilehost_fixture.h"
#include "report/run_report.h"
#include "runner/safe_file_name.h"
#include "support/script_steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using webdriver::TChromeDriver;
using namespace std::chrono_literals;

// Runs zelvanetool-run with args (bounded: 180 s); its exit status, or -1 when it did not end.
int tool(const fs::path& work, const std::string& logName, const std::vector<std::string>& args) {
    platform::SpawnOptions options;
    // The tool's standard output goes to logName inside work, for the failure messages to print.
    options.stdoutPath = (work / logName).string();
    std::string error;
    auto processSpawn = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run", args, options);
    // The message is read before the result is moved from, so the expectation below can still
    // print it.
    error = processSpawn.message();
    platform::Process process = processSpawn ? std::move(processSpawn).value() : platform::Process();
    EXPECT_TRUE(process.valid()) << error;
    const auto status = process.waitFor(std::chrono::seconds(180));
    // -1 when waitFor gives no status within the 180 seconds.
    return status ? *status : -1;
}

// libpng's simplified API reads only the header here. begin_read fails on a missing or non-PNG
// file, and the file then counts only when it is wider and taller than 100 pixels. The image is
// freed before the result is returned.
bool decodesAsPng(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0)
        return false;
    const bool sized = image.width > 100 && image.height > 100;
    png_image_free(&image);
    return sized;
}

// What the page shows, read in the browser in one go.
constexpr const char* kPageState = R"JS(
var cards = Array.from(document.querySelectorAll('section.card'));
var shown = function(e) { return getComputedStyle(e).display !== 'none'; };
var images = Array.from(document.querySelectorAll('img.thumb'));
return JSON.stringify({
  title: document.title,
  scripts: document.scripts.length,
  counts: ['profiles','ok','failed','not-started','steps-failed'].map(function(k) {
    return document.getElementById('count-' + k).textContent; }),
  cards: cards.map(function(c) { return {status: c.dataset.status, id: c.querySelector('.id').textContent,
    failing: (c.querySelector('.failing-step') || {}).textContent || '', text: c.textContent, shown: shown(c)}; }),
  images: images.map(function(i) { return {ok: i.complete && i.naturalWidth > 0, embedded: i.dataset.embedded}; })
});
)JS";

TEST(HtmlReportEndToEnd, FailureScreenshotsReachEveryReportAndThePageShowsThemInChromium) {
    ProfileHost host;
    ASSERT_TRUE(host.ready()) << host.log();
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    const fs::path work = host.dir() / "run";
    fs::create_directories(work);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(work / name, std::ios::binary) << text;
        return (work / name).string();
    };
    // The passing script finds sb_form_q on the demo search page. The failing one looks for an id
    // the page lacks, then throws boom in page script, so it fails two steps, 3 and 4.
    const std::string passing =
        write("passing.json", scriptText({{0, site + "/demo/search"}, {3, "1500"}, {4, "sb_form_q"}, {8, ""}}));
    const std::string failing = write("failing.json", scriptText({{0, site + "/demo/search"},
                                                                  {3, "1500"},
                                                                  {4, "no_such_field"},
                                                                  {10, "throw new Error('boom')"}}));
    // A profile ID made of a script tag: the HTML page must show it as text, and safeFileName
    // turns it into the screenshot file names.
    const std::string hostile = "<script>document.title='pwned'</script>";
    const std::string port = std::to_string(host.port());

    ASSERT_EQ(tool(work, "ok.log",
                   {"run", "--script", passing, "--profiles", "e2e-ok", "--port", port, "--program-dir", work.string(),
                    "--report", (work / "ok.json").string()}),
              0)
        << readText(work / "ok.log") << host.log();
    // Only this run asks for failure screenshots and writes JSON, JUnit and HTML reports; it must
    // exit with 1 for its failed profile.
    ASSERT_EQ(tool(work, "bad.log",
                   {"run", "--script", failing, "--profiles", hostile, "--port", port, "--program-dir", work.string(),
                    "--report", (work / "bad.json").string(), "--junit", (work / "bad.xml").string(), "--html",
                    (work / "bad.html").string(), "--screenshot-on-failure"}),
              1)
        << readText(work / "bad.log") << host.log();

    // The failure screenshots: pictures of the page, named after the profile and the step, in every report.
    const std::string safe = runner::safeFileName(hostile);
    // Both failed steps get a picture: step 3, whose element was not found, and step 4, whose page
    // script threw.
    const fs::path shot3 = work / "ScreenShot" / (safe + "-step3-failed.png");
    const fs::path shot4 = work / "ScreenShot" / (safe + "-step4-failed.png");
    EXPECT_TRUE(decodesAsPng(shot3)) << shot3;
    EXPECT_TRUE(decodesAsPng(shot4)) << shot4;
    EXPECT_NE(readText(work / "bad.log").find("Failure ScreenShot :" + shot3.string()), std::string::npos);
    const Json bad = Json::parse(readText(work / "bad.json"));
    // steps[2] and steps[3] hold steps 3 and 4, because the step numbers count from 1.
    EXPECT_EQ(bad["profiles"][0]["steps"][2]["failureScreenshotFile"], shot3.string());
    EXPECT_EQ(bad["profiles"][0]["steps"][3]["failureScreenshotFile"], shot4.string());
    EXPECT_EQ(bad["profiles"][0]["steps"][2]["outcome"], "not-found");
    EXPECT_EQ(bad["profiles"][0]["steps"][3]["outcome"], "failed");
    // The JUnit file attaches the step 4 picture as [[ATTACHMENT|path]]. The path is escaped with
    // report::xmlEscape so the search matches the text as the file holds it.
    EXPECT_NE(readText(work / "bad.xml").find("[[ATTACHMENT|" + report::xmlEscape(shot4.string()) + "]]"),
              std::string::npos);
    EXPECT_NE(readText(work / "bad.html").find("alt=\"step 4 failed\""), std::string::npos);
    // The passing run without the option took only the script's own picture.
    EXPECT_EQ(readText(work / "ok.json").find("failureScreenshot"), std::string::npos);

    // all.json holds both profiles, the ok one from ok.json first and then the failed one.
    ASSERT_EQ(tool(work, "merge.log",
                   {"report", "merge", (work / "ok.json").string(), (work / "bad.json").string(), "-o",
                    (work / "all.json").string()}),
              0);
    // Without an embed limit, the page embeds the pictures; the thumbnails below must carry
    // data-embedded 1.
    ASSERT_EQ(
        tool(work, "html.log", {"report", "html", (work / "all.json").string(), "-o", (work / "report.html").string()}),
        0);
    // Its own directory keeps the two report.html files apart.
    fs::create_directories(work / "linked");
    // --embed-limit 0 makes this page link its pictures instead, so its thumbnails carry
    // data-embedded 0.
    ASSERT_EQ(tool(work, "linked.log",
                   {"report", "html", (work / "all.json").string(), "-o", (work / "linked" / "report.html").string(),
                    "--embed-limit", "0"}),
              0);

    e2e::Browser browser;
    // start and attachDriver give an empty string on success and the reason otherwise, which the
    // assertion prints.
    ASSERT_EQ(browser.start(), "");
    TChromeDriver driver;
    ASSERT_EQ(e2e::attachDriver(driver, browser), "");

    struct Page {
        fs::path file;
        const char* embedded;
    } pages[] = {{work / "report.html", "1"}, {work / "linked" / "report.html", "0"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file.string());
        driver.GetURL("file://" + page.file.string(), true);
        ASSERT_FALSE(driver.HasError()) << driver.ErrorMessage();
        ASSERT_TRUE(
            e2e::waitUntil([&] { return driver.ExecuteScript("return document.readyState") == "complete"; }, 10s));
        // A picture is loaded when it comes into view: each one, scrolled to, loads and decodes.
        const int pictures = std::atoi(driver.ExecuteScript("return String(document.querySelectorAll('img.thumb').length)").c_str());
        for (int i = 0; i < pictures; ++i) {
            const std::string picture = "document.querySelectorAll('img.thumb')[" + std::to_string(i) + "]";
            driver.ExecuteScript(picture + ".scrollIntoView();return ''");
            EXPECT_TRUE(e2e::waitUntil(
                [&] { return driver.ExecuteScript("var i=" + picture + ";return i.complete&&i.naturalWidth>0?'y':'n'") == "y"; },
                10s))
                << i;
        }
        // Parsed without exceptions: text that is not JSON yields a discarded value, not an
        // object, and the assertion then prints the driver's error.
        Json state = Json::parse(driver.ExecuteScript(kPageState), nullptr, false);
        ASSERT_TRUE(state.is_object()) << driver.ErrorMessage();
        EXPECT_NE(state["title"], "pwned");
        // The page holds a single script element; the script-tag profile ID added none.
        EXPECT_EQ(state["scripts"], 1);
        // In the order profiles, ok, failed, not-started and steps-failed: two profiles, one ok,
        // one failed, none not started, and the failed profile's two failed steps.
        EXPECT_EQ(state["counts"], Json::array({"2", "1", "1", "0", "2"}));
        ASSERT_EQ(state["cards"].size(), 2u);
        const Json& ok = state["cards"][0];
        const Json& failed = state["cards"][1];
        EXPECT_EQ(ok["status"], "ok");
        EXPECT_EQ(failed["status"], "failed");
        EXPECT_EQ(failed["id"], hostile); // shown as text, not run
        // The card names the first failing step, step 3, not the later step 4.
        EXPECT_EQ(failed["failing"], "step 3 (FindElementByID) not-found");
        EXPECT_NE(failed["text"].get<std::string>().find("boom"), std::string::npos) << failed["text"];
        // The script's own screenshot and the two failure screenshots, every one decoded.
        ASSERT_EQ(state["images"].size(), 3u);
        for (const auto& image : state["images"]) {
            EXPECT_TRUE(image["ok"].get<bool>()) << state["images"];
            EXPECT_EQ(image["embedded"], page.embedded);
        }
        EXPECT_TRUE(ok["shown"].get<bool>());

        // A thumbnail opens its picture full size over the page; a click on it closes it again.
        auto thumb = driver.FindElementByXPath("(//img[@class='thumb'])[1]");
        ASSERT_FALSE(thumb.IsEmpty());
        thumb.Click();
        // Reads open only when the viewer has the shown class and its image has loaded.
        const char* viewerState = "var v=document.getElementById('viewer'),i=document.getElementById('viewer-img');"
                                  "return v.classList.contains('shown')&&i.complete&&i.naturalWidth>0?'open':'closed'";
        EXPECT_TRUE(e2e::waitUntil([&] { return driver.ExecuteScript(viewerState) == "open"; }, 5s));
        auto viewer = driver.FindElementByID("viewer");
        ASSERT_FALSE(viewer.IsEmpty());
        viewer.Click();
        EXPECT_TRUE(e2e::waitUntil([&] { return driver.ExecuteScript(viewerState) == "closed"; }, 5s));

        // The filter hides the passing card and keeps the failed one.
        auto box = driver.FindElementByID("only-failures");
        ASSERT_FALSE(box.IsEmpty());
        // Checking the box hides the ok card. The second click unchecks it, so the typed filters
        // below start with both cards shown.
        box.Click();
        state = Json::parse(driver.ExecuteScript(kPageState), nullptr, false);
        ASSERT_TRUE(state.is_object());
        EXPECT_FALSE(state["cards"][0]["shown"].get<bool>());
        EXPECT_TRUE(state["cards"][1]["shown"].get<bool>());
        box.Click();

        // Typed filters: a profile ID in part, then any text of a card (the error of its fourth step).
        const char* shownCards = "return Array.from(document.querySelectorAll('section.card')).filter(function(c){"
                                 "return getComputedStyle(c).display!=='none';}).map(function(c){return c.dataset.status;})"
                                 ".join(',')+' '+document.getElementById('shown-count').textContent";
        auto ids = driver.FindElementByID("id-filter");
        ASSERT_FALSE(ids.IsEmpty());
        // e2e-o is part of e2e-ok and not of the script-tag ID, so only the ok card stays.
        ids.SendKey("e2e-o");
        EXPECT_TRUE(e2e::waitUntil([&] { return driver.ExecuteScript(shownCards) == "ok 1"; }, 5s))
            << driver.ExecuteScript(shownCards);
        // Cleared by script with an input event, so the filter reacts as it does to typing and
        // both cards show before the search.
        driver.ExecuteScript("var f=document.getElementById('id-filter');f.value='';"
                             "f.dispatchEvent(new Event('input'));return ''");
        auto search = driver.FindElementByID("search");
        ASSERT_FALSE(search.IsEmpty());
        // BOOM in capitals must still find boom in the failed card's text.
        search.SendKey("BOOM");
        EXPECT_TRUE(e2e::waitUntil([&] { return driver.ExecuteScript(shownCards) == "failed 1"; }, 5s))
            << driver.ExecuteScript(shownCards);
        // The reason filter lists the first failure with its count.
        EXPECT_EQ(driver.ExecuteScript("return document.querySelector('#reason-filter option[value=\"1\"]').textContent"),
                  "step 3 (FindElementByID) not-found (1)");
    }
}

} // namespace
} // namespace zelvane::test
