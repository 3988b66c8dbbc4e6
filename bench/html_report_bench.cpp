// Size and load time of the HTML report of a large run: N profiles (every tenth failed, with a failure
// screenshot, its evidence and a timeline; the others with the script's own screenshot), one real Chromium
// screenshot of a text page each, as the default limits give it (pictures embedded) and with every picture
// linked. Measured in headless Chromium through ChromeDriver and our WebDriver client, the median of
// several loads, from the page's own timing: when the summary was first painted (first contentful paint)
// and the end of the load event; then that the pictures in view have loaded.
// The goals: for 1,000 profiles the summary painted within 0.5 s and the load event within 1 s; any report
// (10,000 profiles) loaded within 3 s. A missed goal ends the benchmark with status 3.
//
//   html_report_bench [profiles] [loads]     (defaults 1000 and 5)

#include "chromium_fixture.h"
#include "platform/atomic_file.h"
#include "platform/http_client.h"
#include "report/html_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zelvane;
using namespace zelvane::test::e2e;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A page like the ones scripts work on: headings, paragraphs, a form and coloured blocks.
std::string samplePage() {
    std::string html = "<!DOCTYPE html><html><body style=\"font:15px sans-serif;margin:24px\"><h1>Search results</h1>"
                       "<form><input value=\"zelvane words\" size=40><button>Search</button></form>";
    for (int i = 0; i < 14; ++i)
        html += "<h3 style=\"color:#1a0dab\">Result " + std::to_string(i + 1) +
                ": a page about browser automation</h3><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, "
                "sed do eiusmod tempor incididunt ut labore et dolore magna aliqua " +
                std::to_string(i * 7919) + ".</p><div style=\"height:8px;width:" + std::to_string(120 + i * 37) +
                "px;background:hsl(" + std::to_string(i * 25) + ",60%,55%)\"></div>";
    return html + "</body></html>";
}

report::RunReport sampleReport(int profiles, const std::vector<std::string>& pictures) {
    report::RunReport report;
    for (int p = 0; p < profiles; ++p) {
        runner::ProfileResult profile;
        profile.profileId = "profile-" + std::to_string(p + 1);
        profile.started = true;
        profile.sessionOpened = true;
        const bool failing = p % 10 == 9;
        for (int s = 0; s < 6; ++s) {
            runner::StepResult step;
            step.index = static_cast<std::size_t>(s);
            step.type = 4;
            step.name = "FindElementByID";
            step.content = "field_" + std::to_string(s);
            step.outcome = failing && s == 3 ? runner::StepOutcome::NotFound : runner::StepOutcome::Ok;
            step.milliseconds = 80 + s * 13;
            step.startMs = s * 400;
            step.pauseMs = s == 2 ? 40 : 0;
            if (failing && s == 3) {
                step.failureScreenshotFile = pictures[p];
                runner::FailureEvidence evidence;
                evidence.url = "https://shop.example/checkout?step=" + std::to_string(p);
                evidence.title = "Checkout";
                evidence.pageFile = pictures[p] + ".html";
                evidence.console = {"error: Uncaught TypeError: x is undefined (checkout.js:12:5)",
                                    "warning: deprecated API"};
                step.evidence = std::move(evidence);
            }
            if (!failing && s == 5)
                step.screenshotFile = pictures[p];
            profile.steps.push_back(step);
        }
        report.profiles.push_back(profile);
    }
    return report;
}

} // namespace

int main(int argc, char** argv) {
    platform::HttpGlobal curl;
    const int profiles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int loads = argc > 2 ? std::atoi(argv[2]) : 5;
    if (profiles < 1 || loads < 1) {
        std::fprintf(stderr, "usage: html_report_bench [profiles] [loads]\n");
        return 2;
    }
    test::TempDir work{"zelvane-html-bench"};
    const fs::path dir = work.path();

    Browser browser;
    if (const std::string why = browser.start(); !why.empty()) {
        std::fprintf(stderr, "html_report_bench: %s\n", why.c_str());
        return 1;
    }
    TChromeDriver driver;
    if (const std::string why = attachDriver(driver, browser); !why.empty()) {
        std::fprintf(stderr, "html_report_bench: %s\n", why.c_str());
        return 1;
    }

    // One real screenshot, copied once for every profile (each profile has a file of its own).
    (void)platform::writeFileAtomically(dir / "page.html", samplePage());
    driver.GetURL("file://" + (dir / "page.html").string(), true);
    fs::create_directories(dir / "ScreenShot");
    const fs::path first = dir / "ScreenShot" / "profile-1.png";
    driver.ScreenShot(first.string());
    if (driver.HasError() || !fs::exists(first)) {
        std::fprintf(stderr, "html_report_bench: no screenshot: %s\n", driver.ErrorMessage().c_str());
        return 1;
    }
    std::vector<std::string> pictures;
    for (int p = 0; p < profiles; ++p) {
        const fs::path file = dir / "ScreenShot" / ("profile-" + std::to_string(p + 1) + ".png");
        // A file of its own name for each profile; linked, so 10,000 of them do not fill the disk.
        if (p > 0) {
            std::error_code error;
            fs::create_hard_link(first, file, error);
            if (error)
                fs::copy_file(first, file, fs::copy_options::overwrite_existing);
        }
        pictures.push_back(file.string());
    }
    const auto pictureBytes = fs::file_size(first);
    const report::RunReport report = sampleReport(profiles, pictures);

    std::printf("html_report_bench: %d profiles, one %.1f KiB screenshot each (%.1f MiB of pictures), %d loads\n",
                profiles, pictureBytes / 1024.0, pictureBytes * profiles / 1048576.0, loads);
    struct Variant {
        const char* name;
        std::size_t totalLimit;
    } variants[] = {{"embedded (default limits)", report::kDefaultEmbedTotalLimit}, {"linked (limit 0)", 0}};
    bool missed = false;
    for (const auto& variant : variants) {
        report::HtmlReportOptions options;
        options.scriptName = "bench.json";
        options.startedAt = "2026-01-01 00:00:00";
        options.wallMilliseconds = 600000;
        options.reportFolder = dir.string();
        options.readPicture = report::readPictureFile;
        options.embedTotalLimit = variant.totalLimit;
        const auto begin = Clock::now();
        const std::string html = report::htmlReport(report, options);
        const double generate = ms(Clock::now() - begin);
        const fs::path file = dir / "report.html";
        (void)platform::writeFileAtomically(file, html);

        std::vector<double> loadEvent, painted, navigate;
        for (int i = 0; i < loads; ++i) {
            driver.GetURL("about:blank", true);
            const auto start = Clock::now();
            driver.GetURL("file://" + file.string(), false); // returns after the load event
            navigate.push_back(ms(Clock::now() - start));
            const std::string timing = driver.ExecuteScript(
                "var t=performance.getEntriesByType('navigation')[0];"
                "var p=performance.getEntriesByName('first-contentful-paint')[0];"
                "return String(t.loadEventEnd - t.startTime)+' '+String(p ? p.startTime - t.startTime : -1)");
            if (driver.HasError()) {
                std::fprintf(stderr, "html_report_bench: no timing (%s)\n", driver.ErrorMessage().c_str());
                return 1;
            }
            const auto blank = timing.find(' ');
            loadEvent.push_back(std::atof(timing.substr(0, blank).c_str()));
            painted.push_back(std::atof(timing.substr(blank + 1).c_str()));
            // The pictures in view come once the page is there (scrolled to the first card's); a reader
            // never waits for the others.
            driver.ExecuteScript("document.querySelector('img.thumb').scrollIntoView();return ''");
            const char* inView =
                // Only the first pictures are asked: measuring every one would lay out every card.
                "var shown=Array.from(document.querySelectorAll('img.thumb')).slice(0,8).filter(function(i){"
                "var r=i.getBoundingClientRect();return r.bottom>0&&r.top<innerHeight&&r.width>0;});"
                "return shown.length>0&&shown.every(function(i){return i.complete&&i.naturalWidth>0;})?'yes':'no'";
            if (!waitUntil([&] { return driver.ExecuteScript(inView) == "yes"; }, std::chrono::seconds(10))) {
                std::fprintf(stderr, "html_report_bench: the pictures in view did not load\n");
                return 1;
            }
            // The last card's step table, drawn from its data once it comes into view, with its timeline.
            driver.ExecuteScript("document.querySelector('section.card:last-of-type').scrollIntoView();return ''");
            if (!waitUntil([&] {
                    return driver.ExecuteScript("var c=document.querySelector('section.card:last-of-type');"
                                                "return String(c.querySelectorAll('tbody tr .bar').length)") == "6";
                }, std::chrono::seconds(10))) {
                std::fprintf(stderr, "html_report_bench: the last card's steps were not drawn\n");
                return 1;
            }
        }
        const double load = median(loadEvent), paint = median(painted);
        std::printf("  %-26s file %7.2f MiB  generated in %6.1f ms  summary painted %7.1f ms  load event %7.1f ms  "
                    "navigation through WebDriver %7.1f ms (medians)\n",
                    variant.name, html.size() / 1048576.0, generate, paint, load, median(navigate));
        if (profiles <= 1000 && (paint > 500 || load > 1000)) {
            std::printf("  goal missed: summary painted within 500 ms and load event within 1000 ms\n");
            missed = true;
        }
        if (load > 3000) {
            std::printf("  goal missed: load event within 3000 ms\n");
            missed = true;
        }
    }
    if (missed)
        return 3;
    std::printf("  goals met\n");
    return 0;
}
