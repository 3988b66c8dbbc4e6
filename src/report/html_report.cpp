#include "report/html_report.h"

#include "report/failure_summary.h"

#include "platform/atomic_file.h"
#include "base/ascii_text.h"
#include "base/base64.h"
#include "base/url_text.h"
#include "platform/utf8_path.h"
#include "runner/string_table.h"
#include "script/action_catalogue.h"

#include <cstdio>
#include <filesystem>

namespace zelvane::report {

using runner::StringId;
using runner::StringTable;

namespace {

// Markup-safe text: the XML escape covers HTML character data and quoted attribute values alike.
std::string esc(const std::string& text) {
    return xmlEscape(text);
}

// The report's texts in its language.
class Texts {
public:
    explicit Texts(script::Language language) : language_(language) {}

    script::Language language() const { return language_; }
    std::string operator()(StringId id) const { return StringTable::lookup(id, language_); }
    std::string operator()(StringId id, std::initializer_list<std::string_view> arguments) const {
        return StringTable::format(id, language_, arguments);
    }

    std::string seconds(long long milliseconds) const {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(milliseconds) / 1000.0);
        return (*this)(StringId::HtmlSeconds, {buffer});
    }
    std::string outcome(StepOutcome outcome) const {
        switch (outcome) {
        case StepOutcome::Ok:
            return (*this)(StringId::HtmlOutcomeOk);
        case StepOutcome::NotFound:
            return (*this)(StringId::HtmlOutcomeNotFound);
        case StepOutcome::Failed:
            return (*this)(StringId::HtmlOutcomeFailed);
        case StepOutcome::Skipped:
            break;
        }
        return (*this)(StringId::HtmlOutcomeSkipped);
    }
    // The step's action: its name in the report's language (the stored English name in English), or its
    // type code. A StepResult or a StepFailure.
    template <typename Step> std::string action(const Step& step) const {
        std::string name = step.name;
        if (language_ != script::Language::English)
            name = script::ActionTypeName(script::ActionType{step.type}, language_).value_or(step.name);
        return name.empty() ? (*this)(StringId::HtmlTypeCode, {std::to_string(step.type)}) : name;
    }
    template <typename Step> std::string number(const Step& step) const { return std::to_string(step.index + 1); }

private:
    script::Language language_;
};

// The picture's type from its first bytes; nothing for a format a browser may not show. The screenshot
// step writes PNG whatever the file name says, so the name is not trusted.
const char* pictureType(const std::string& bytes) {
    auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts("\xff\xd8\xff"))
        return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a"))
        return "image/gif";
    if (starts("BM"))
        return "image/bmp";
    return nullptr;
}

// A link to a file relative to the report's folder, percent-encoded by path segment so no name can end
// the attribute or turn into a scheme ("javascript:" in a name becomes "javascript%3A").
std::string relativeLink(const std::string& path, const std::string& reportFolder) {
    namespace fs = std::filesystem;
    // A picture on a Windows share (\\server\share\...) is reached by its file address only.
    if (fs::path::preferred_separator == '\\' && path.size() > 2 && (path[0] == '\\' || path[0] == '/') &&
        (path[1] == '\\' || path[1] == '/')) {
        std::string link = "file:/";
        for (const std::string& part : base::splitKeepEmpty(path.substr(2), '\\'))
            for (const std::string& segment : base::splitKeepEmpty(part, '/'))
                link += "/" + base::percentEncode(segment);
        return link;
    }
    fs::path target = platform::pathFromUtf8(path);
    if (!reportFolder.empty()) {
        std::error_code error;
        const fs::path base = fs::absolute(platform::pathFromUtf8(reportFolder), error);
        const fs::path absoluteTarget = error ? target : fs::absolute(target, error);
        if (!error) {
            const fs::path relative = absoluteTarget.lexically_normal().lexically_relative(base.lexically_normal());
            if (!relative.empty())
                target = relative;
        }
    }
    std::string link;
    bool first = true;
    // A picture on another drive than the report (Windows) has no relative way there: it gets an absolute
    // file address, file:///D:/..., the name kept readable.
    const std::string rootName = platform::utf8FromPath(target.root_name());
    if (!rootName.empty()) {
        link = "file:///" + base::percentEncode(rootName.substr(0, rootName.size() - 1)) + ":";
        first = false;
    }
    for (const auto& part : target) {
        if (!rootName.empty() && part == target.root_name())
            continue;
        const std::string text = platform::utf8FromPath(part);
        if (text == "/" || text == "\\") {
            link += "/";
            continue;
        }
        if (text.empty())
            continue;
        if (!first && (link.empty() || link.back() != '/'))
            link += "/";
        link += base::percentEncode(text);
        first = false;
    }
    return link;
}

class PictureCatalog {
public:
    PictureCatalog(const HtmlReportOptions& options, const Texts& texts) : o_(options), t_(texts) {}

    // A thumbnail that opens full size, or a note that the picture is missing.
    std::string thumbnail(const std::string& path, const std::string& caption) {
        std::string source;
        bool embedded = false;
        if (o_.readPicture) {
            const auto bytes = o_.readPicture(path);
            if (!bytes)
                return "<figure class=\"shot missing\"><figcaption>" +
                       t_(StringId::HtmlPictureNotFound, {esc(caption), esc(path)}) + "</figcaption></figure>";
            const char* type = pictureType(*bytes);
            if (type && bytes->size() <= o_.embedPictureLimit && embedded_ + bytes->size() <= o_.embedTotalLimit) {
                embedded_ += bytes->size();
                source = std::string("data:") + type + ";base64," +
                         base::base64Encode(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
                embedded = true;
            }
        }
        if (!embedded)
            source = relativeLink(path, o_.reportFolder);
        const std::string src = esc(source);
        // An embedded picture is not repeated in the link: the viewer takes it from the thumbnail.
        const std::string link = embedded ? "<a class=\"open\" href=\"#\">" : "<a class=\"open\" href=\"" + src + "\">";
        return "<figure class=\"shot\">" + link + "<img class=\"thumb\" src=\"" + src + "\" alt=\"" + esc(caption) +
               "\" data-embedded=\"" + (embedded ? "1" : "0") + "\"></a><figcaption>" +
               t_(StringId::HtmlWhy, {esc(caption), esc(path)}) + "</figcaption></figure>";
    }

private:
    const HtmlReportOptions& o_;
    const Texts& t_;
    std::size_t embedded_ = 0;
};

constexpr const char* kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:0;background:#f4f5f7;color:#1d2330}
header{background:#1d2330;color:#fff;padding:16px 24px}
header h1{margin:0 0 6px;font-size:20px}
.meta span{margin-right:18px}
.counts{display:flex;gap:12px;padding:16px 24px;flex-wrap:wrap}
.count{background:#fff;border-radius:6px;padding:8px 14px;box-shadow:0 1px 2px #0002}
.count b{font-size:20px;display:block}
.banner{margin:0 24px 12px;padding:8px 14px;border-radius:6px;background:#fde2e1;color:#8a1c14}
.filter{padding:0 24px 12px}
main{padding:0 24px 24px}
.card{background:#fff;border-radius:6px;margin:0 0 12px;padding:12px 16px;box-shadow:0 1px 2px #0002;
border-left:6px solid #2e9e4f}
.card.failed{border-left-color:#c9372c}.card.not-started{border-left-color:#8590a2}
.card h2{margin:0;font-size:16px;display:flex;gap:10px;align-items:baseline;word-break:break-all}
.badge{font-size:12px;padding:2px 8px;border-radius:10px;background:#dcfff1;color:#216e4e}
.failed .badge{background:#ffeceb;color:#ae2e24}.not-started .badge{background:#f1f2f4;color:#44546f}
.why{margin:8px 0;color:#ae2e24;white-space:pre-wrap;word-break:break-word}
table{border-collapse:collapse;width:100%;margin-top:8px;font-size:13px}
td,th{border-bottom:1px solid #e4e6ea;padding:3px 6px;text-align:left;vertical-align:top}
td.content{max-width:480px;overflow-wrap:anywhere;white-space:pre-wrap}
tr.failed td,tr.not-found td{background:#fff1f0}
td.ms{text-align:right;font-variant-numeric:tabular-nums}
.shots{display:flex;gap:10px;flex-wrap:wrap;margin-top:8px}
.shot{margin:0;font-size:12px;max-width:240px;overflow-wrap:anywhere}
.thumb{max-width:240px;max-height:150px;border:1px solid #ccd;display:block}
.missing{color:#ae2e24}
body.failures-only .card.ok{display:none}
#viewer{position:fixed;inset:0;background:#000c;display:none;align-items:center;justify-content:center;
cursor:zoom-out;overflow:auto}
#viewer.shown{display:flex}#viewer img{max-width:none;background:#fff}
)";

// Thumbnails open in an overlay: a top-level navigation to a data URI is blocked by browsers.
constexpr const char* kScript = R"(
(function(){
var box=document.getElementById('only-failures');
function apply(){document.body.classList.toggle('failures-only',box.checked);}
box.addEventListener('change',apply);apply();
var viewer=document.getElementById('viewer'),big=document.getElementById('viewer-img');
document.addEventListener('click',function(e){
var a=e.target.closest&&e.target.closest('a.open');
if(a){e.preventDefault();big.src=a.querySelector('img').src;viewer.classList.add('shown');return;}
if(viewer.contains(e.target)){viewer.classList.remove('shown');big.removeAttribute('src');}
});
document.addEventListener('keydown',function(e){if(e.key==='Escape'){viewer.classList.remove('shown');}});
})();
)";

std::string count(const char* id, const std::string& label, std::size_t value) {
    return std::string("<div class=\"count\"><b id=\"") + id + "\">" + std::to_string(value) + "</b>" + label +
           "</div>";
}

std::string profileCard(const ProfileResult& profile, PictureCatalog& pictures, const Texts& t) {
    const ProfileStatus state = profileStatus(profile);
    const char* status = state == ProfileStatus::NotStarted ? "not-started"
                         : state == ProfileStatus::Failed   ? "failed"
                                                            : "ok";
    const std::string statusText = t(state == ProfileStatus::NotStarted ? StringId::HtmlNotStarted
                                     : state == ProfileStatus::Failed   ? StringId::HtmlFailed
                                                                        : StringId::HtmlOk);

    std::string card = std::string("<section class=\"card ") + status + "\" data-status=\"" + status +
                       "\"><h2><span class=\"badge\">" + statusText + "</span><span class=\"id\">" +
                       esc(profile.profileId) + "</span><small>" + t.seconds(profileMilliseconds(profile)) +
                       "</small></h2>\n";
    if (!profile.data.empty()) {
        card += "<div class=\"meta data-row\">";
        for (const auto& [column, value] : profile.data)
            card += "<span><b>" + esc(column) + "</b> " + esc(value) + "</span>";
        card += "</div>\n";
    }
    if (!profile.values.empty()) {
        card += "<div class=\"meta values\">";
        for (const auto& [name, value] : profile.values)
            card += "<span><b>" + esc(name) + "</b> " + esc(value) + "</span>";
        card += "</div>\n";
    }
    for (std::size_t i = 0; i < profile.failedAttempts.size(); ++i)
        card += "<div class=\"why attempt\">" +
                t(StringId::HtmlAttemptFailed,
                  {std::to_string(i + 1), esc(profile.failedAttempts[i].text(t.language()))}) +
                "</div>\n";
    if (profile.started && !profile.failedAttempts.empty())
        card += "<div class=\"meta attempt\">" +
                t(StringId::HtmlStartedOnAttempt, {std::to_string(profile.failedAttempts.size() + 1)}) + "</div>\n";
    // The first failure is the one that matters; the table shows the others.
    if (const auto failure = firstFailure(profile)) {
        if (!failure->reason.empty())
            card += "<div class=\"why profile-error\">" + esc(failure->reason.text(t.language())) + "</div>\n";
        if (const auto& step = failure->firstStep) {
            const std::string label = t(StringId::HtmlStepAction, {t.number(*step), t.action(*step)});
            const std::string what =
                "<b>" + t(StringId::HtmlStepOutcome, {esc(label), t.outcome(step->outcome)}) + "</b>";
            card += "<div class=\"why failing-step\">" +
                    (step->reason.empty() ? what : t(StringId::HtmlWhy, {what, esc(step->reason.text(t.language()))})) +
                    "</div>\n";
        }
    }

    std::string shots;
    if (!profile.steps.empty()) {
        card += "<table><thead><tr><th>#</th><th>" + t(StringId::HtmlColumnAction) + "</th><th>" +
                t(StringId::HtmlColumnContent) + "</th><th>" + t(StringId::HtmlColumnOutcome) + "</th><th>" +
                t(StringId::HtmlColumnError) + "</th><th>" + t(StringId::HtmlColumnMs) + "</th></tr></thead><tbody>\n";
        for (const auto& step : profile.steps) {
            const std::string number = t.number(step);
            card += std::string("<tr class=\"") + stepOutcomeName(step.outcome) + "\"><td>" + number + "</td><td>" +
                    esc(t.action(step)) + "</td><td class=\"content\">" + esc(step.content) + "</td><td>" +
                    t.outcome(step.outcome) + "</td><td>" + esc(step.error.text(t.language())) +
                    "</td><td class=\"ms\">" + std::to_string(step.milliseconds) + "</td></tr>\n";
            if (!step.screenshotFile.empty())
                shots += pictures.thumbnail(step.screenshotFile, t(StringId::HtmlStep, {number}));
            if (!step.failureScreenshotFile.empty())
                shots += pictures.thumbnail(step.failureScreenshotFile, t(StringId::HtmlStepFailed, {number}));
            if (!step.failureScreenshotError.empty())
                shots += "<figure class=\"shot missing\"><figcaption>" +
                         t(StringId::HtmlNoFailureShot,
                           {number, esc(step.failureScreenshotError.text(t.language()))}) +
                         "</figcaption></figure>";
        }
        card += "</tbody></table>\n";
    }
    if (!shots.empty())
        card += "<div class=\"shots\">" + shots + "</div>\n";
    return card + "</section>\n";
}

} // namespace

std::optional<std::string> readPictureFile(const std::string& path) {
    auto bytes = platform::readWholeFile(platform::pathFromUtf8(path));
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

std::string htmlReport(const RunReport& report, const HtmlReportOptions& options) {
    const Texts t(options.language);
    const RunTotals totals = runTotals(report.profiles);

    std::string meta;
    if (!options.scriptName.empty())
        meta += "<span>" + t(StringId::HtmlScript) + " <b id=\"script\">" + esc(options.scriptName) + "</b></span>";
    if (!options.startedAt.empty())
        meta += "<span>" + t(StringId::HtmlStarted) + " <b id=\"started\">" + esc(options.startedAt) + "</b></span>";
    if (options.wallMilliseconds >= 0)
        meta += "<span>" + t(StringId::HtmlWallTime) + " <b id=\"wall\">" + t.seconds(options.wallMilliseconds) +
                "</b></span>";
    else
        meta += "<span>" + t(StringId::HtmlStepsTook) + " <b id=\"wall\">" + t.seconds(totals.stepMilliseconds) +
                "</b></span>";

    const std::string title = t(StringId::HtmlTitle);
    std::string html = "<!DOCTYPE html>\n<html lang=\"" + t(StringId::HtmlLanguageTag) +
                       "\"><head><meta charset=\"utf-8\">\n"
                       // Nothing but the page itself, its pictures and its own inline style and script.
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "img-src data: file: 'self'; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
                       title;
    if (!options.scriptName.empty())
        html += " - " + esc(options.scriptName);
    html += "</title>\n<style>" + std::string(kStyle) + "</style></head>\n<body>\n";
    html += "<header><h1>" + title + "</h1><div class=\"meta\">" + meta + "</div></header>\n";
    html += "<div class=\"counts\">" + count("count-profiles", t(StringId::HtmlProfiles), totals.profiles) +
            count("count-ok", t(StringId::HtmlOk), totals.ok) +
            count("count-failed", t(StringId::HtmlFailed), totals.failed) +
            count("count-not-started", t(StringId::HtmlNotStarted), totals.notStarted) +
            count("count-steps", t(StringId::HtmlSteps), totals.steps) +
            count("count-steps-ok", t(StringId::HtmlStepsOk), totals.stepsOk) +
            count("count-steps-failed", t(StringId::HtmlStepsFailed), totals.stepsFailedOrNotFound()) +
            count("count-steps-skipped", t(StringId::HtmlStepsSkipped), totals.stepsSkipped) + "</div>\n";
    if (report.profileListFailed)
        html += "<div class=\"banner\" id=\"list-failed\">" + t(StringId::HtmlListFailed) +
                (report.profileListError.empty() ? std::string()
                                                 : " " + esc(report.profileListError.text(options.language))) +
                "</div>\n";
    if (report.interrupted)
        html += "<div class=\"banner\" id=\"interrupted\">" + t(StringId::HtmlInterrupted) + "</div>\n";
    html += "<div class=\"filter\"><label><input type=\"checkbox\" id=\"only-failures\"> " +
            t(StringId::HtmlFailuresOnly) + "</label></div>\n<main>\n";
    PictureCatalog pictures(options, t);
    for (const auto& profile : report.profiles)
        html += profileCard(profile, pictures, t);
    html += "</main>\n<div id=\"viewer\"><img id=\"viewer-img\" alt=\"" + t(StringId::HtmlFullSize) +
            "\"></div>\n<script>" + std::string(kScript) + "</script>\n</body></html>\n";
    return html;
}

HtmlReportOptions htmlReportOptions(const RunReport& report, const std::string& reportFile, script::Language language,
                                    std::size_t embedTotalLimit) {
    HtmlReportOptions options;
    options.scriptName = report.scriptName;
    options.startedAt = report.startedAt;
    options.wallMilliseconds = report.wallMilliseconds;
    options.reportFolder = platform::utf8FromPath(platform::pathFromUtf8(reportFile).parent_path());
    if (options.reportFolder.empty())
        options.reportFolder = ".";
    options.readPicture = readPictureFile;
    options.embedTotalLimit = embedTotalLimit;
    options.language = language;
    return options;
}

} // namespace zelvane::report
