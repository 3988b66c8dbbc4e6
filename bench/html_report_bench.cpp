// Size and load time of the HTML report of a large run: 200 profiles (every tenth failed, with a failure
// screenshot; the others with the script's own screenshot), one real Chromium screenshot of a text page
// each, as the default limits give it (pictures embedded) and with every picture linked. The load time is
// the page's own navigation timing (start to the end of the load event, every picture decoded), read
// through ChromeDriver and our WebDriver client in headless Chromium; the median of several loads.
//
//   html_report_bench [profiles] [loads]     (defaults 200 and 5)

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
            if (failing && s == 3)
                step.failureScreenshotFile = pictures[p];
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
    const int profiles = argc > 1 ? std::atoi(argv[1]) : 200;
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
        if (p > 0)
            fs::copy_file(first, file, fs::copy_options::overwrite_existing);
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

        std::vector<double> loadEvent, navigate;
        for (int i = 0; i < loads; ++i) {
            driver.GetURL("about:blank", true);
            const auto start = Clock::now();
            driver.GetURL("file://" + file.string(), false); // returns after the load event
            navigate.push_back(ms(Clock::now() - start));
            const std::string timing = driver.ExecuteScript(
                "var t=performance.getEntriesByType('navigation')[0];"
                "var ok=Array.from(document.images).filter(function(i){return i.id!=='viewer-img';})"
                ".every(function(i){return i.naturalWidth>0;});"
                "return ok ? String(t.loadEventEnd - t.startTime) : 'undecoded'");
            if (timing == "undecoded" || driver.HasError()) {
                std::fprintf(stderr, "html_report_bench: pictures did not decode (%s)\n",
                             driver.ErrorMessage().c_str());
                return 1;
            }
            loadEvent.push_back(std::atof(timing.c_str()));
        }
        std::printf("  %-26s file %7.2f MiB  generated in %6.1f ms  load event %7.1f ms (median)  "
                    "navigation through WebDriver %7.1f ms (median)\n",
                    variant.name, html.size() / 1048576.0, generate, median(loadEvent), median(navigate));
    }
    return 0;
}
