/*
 * Builds a whole run as one self-contained HTML page: a header with counts and banners, a list of
 * failed profiles, filters, and one card per profile with its data, failure, evidence panels, step
 * table, timeline bars and pictures. htmlReport works out each profile's failure key once and
 * numbers the distinct keys, so the list, the reason filter and each card agree. A single
 * PictureCatalog serves every card in page order, so the embedding budget goes to the earliest
 * pictures. Cards from the 201st on carry their steps as JSON, which the inline script draws with
 * the texts stored on main.
 */
#include "report/html_report.h"

#include "report/failure_summary.h"

#include "platform/atomic_file.h"
#include "base/ascii_text.h"
#include "base/base64.h"
#include "base/url_text.h"
#include "platform/utf8_path.h"
#include "runner/string_table.h"
#include "script/action_catalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace zelvane::report {

using runner::StringId;
using runner::StringTable;

namespace {

using Json = nlohmann::ordered_json;

// The cards whose step tables are in the page as written; later ones carry their steps as data.
constexpr std::size_t kCardsWithStaticSteps = 200;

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

    // Formats with one decimal through printf before putting the number into the localized text,
    // e.g. 1234 ms gives "1.2" and 1260 ms gives "1.3".
    std::string seconds(long long milliseconds) const {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(milliseconds) / 1000.0);
        return (*this)(StringId::HtmlSeconds, {buffer});
    }
    // Skipped breaks out to the return after the switch, which also answers for any value outside
    // the four named ones.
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
        // Outside English, the catalogue's name for the type replaces the stored one, and the
        // stored English name stays when the catalogue has none. If the name is still empty, the
        // localized type-code text with the number is shown instead.
        std::string name = step.name;
        if (language_ != script::Language::English)
            name = script::ActionTypeName(script::ActionType{step.type}, language_).value_or(step.name);
        return name.empty() ? (*this)(StringId::HtmlTypeCode, {std::to_string(step.type)}) : name;
    }
    // Steps count from 0 in the script but from 1 on the page, so index 0 shows as "1".
    template <typename Step> std::string number(const Step& step) const { return std::to_string(step.index + 1); }

private:
    script::Language language_;
};

// The picture's type from its first bytes; nothing for a format a browser may not show. The screenshot
// step writes PNG whatever the file name says, so the name is not trusted.
const char* pictureType(const std::string& bytes) {
    // compare with a length beyond the end only compares what is there, so input shorter than a
    // signature (including empty input) simply does not match.
    auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts("\xff\xd8\xff"))
        return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a"))
        return "image/gif";
    if (starts("BM"))
        return "image/bmp";
    // No type means the picture is linked rather than embedded, so the browser decides what to do
    // with it.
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
    // By default the link is the path as given; it becomes relative only when both paths could be
    // made absolute and a relative path exists.
    fs::path target = platform::pathFromUtf8(path);
    if (!reportFolder.empty()) {
        std::error_code error;
        const fs::path base = fs::absolute(platform::pathFromUtf8(reportFolder), error);
        // The same error_code is reused: if the folder failed, the target is left as it was and
        // the relative step is skipped.
        const fs::path absoluteTarget = error ? target : fs::absolute(target, error);
        if (!error) {
            // Both sides are normalised first, so "a/./b/../c" and "a/c" compare equal. Paths on
            // different roots give an empty result, which leaves the target absolute.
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
        // root_name is e.g. "D:": the colon is cut off before encoding and added back after it, so
        // the drive letter is not encoded as "%3A".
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
        // An empty part comes from a trailing separator and adds nothing.
        if (text.empty())
            continue;
        // first keeps a relative link from starting with "/". The back() check stops a second
        // slash after a root separator.
        if (!first && (link.empty() || link.back() != '/'))
            link += "/";
        link += base::percentEncode(text);
        first = false;
    }
    return link;
}

// Turns picture paths into figures for the whole page. It holds references to the options and
// texts, so it must not outlive them. Its one piece of state is the number of bytes embedded so
// far.
class PictureCatalog {
public:
    PictureCatalog(const HtmlReportOptions& options, const Texts& texts) : o_(options), t_(texts) {}

    // A thumbnail that opens full size, or a note that the picture is missing.
    std::string thumbnail(const std::string& path, const std::string& caption) {
        std::string source;
        bool embedded = false;
        // Without a reader, no file is opened: every picture is linked unchecked and none is
        // reported missing.
        if (o_.readPicture) {
            const auto bytes = o_.readPicture(path);
            // A picture that cannot be read gets a note instead of a link that would lead nowhere.
            if (!bytes)
                return "<figure class=\"shot missing\"><figcaption>" +
                       t_(StringId::HtmlPictureNotFound, {esc(caption), esc(path)}) + "</figcaption></figure>";
            const char* type = pictureType(*bytes);
            // The picture is embedded only if its type is known, it fits the per-picture limit and
            // it fits what is left of the page's total. Example: with a 10 MB total and 9 MB used,
            // a 2 MB picture is linked but a later 0.5 MB one is still embedded.
            if (type && bytes->size() <= o_.embedPictureLimit && embedded_ + bytes->size() <= o_.embedTotalLimit) {
                embedded_ += bytes->size();
                source = std::string("data:") + type + ";base64," +
                         base::base64Encode(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
                embedded = true;
            }
        }
        if (!embedded)
            source = relativeLink(path, o_.reportFolder);
        // Escaped once here, the same text goes into both the href and data-src attributes.
        const std::string src = esc(source);
        // An embedded picture is not repeated in the link: the viewer takes it from the thumbnail.
        const std::string link = embedded ? "<a class=\"open\" href=\"#\">" : "<a class=\"open\" href=\"" + src + "\">";
        // The address waits in data-src: the page's script loads a picture when it comes into view, so a
        // report of thousands of pictures opens as fast as one without.
        return "<figure class=\"shot\">" + link + "<img class=\"thumb\" data-src=\"" + src + "\" alt=\"" +
               esc(caption) + "\" data-embedded=\"" + (embedded ? "1" : "0") + "\"></a><figcaption>" +
               t_(StringId::HtmlWhy, {esc(caption), esc(path)}) + "</figcaption></figure>";
    }

    // A link to a file of the run (a saved page), relative to the report's folder.
    std::string fileLink(const std::string& path) const { return relativeLink(path, o_.reportFolder); }

private:
    // Both references point to objects owned by htmlReport, which outlive the catalog.
    const HtmlReportOptions& o_;
    const Texts& t_;
    // Bytes embedded so far across all cards; it only grows.
    std::size_t embedded_ = 0;
};

// The card classes ok, failed and not-started match the status strings profileCard writes. The row
// classes match stepOutcomeName. content-visibility lets the browser skip laying out cards off
// screen.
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
.card{content-visibility:auto;contain-intrinsic-size:auto 260px}
.filter input[type=search]{margin-left:12px}.filter select{margin-left:12px;max-width:40em}
#failures{margin:0 24px 12px;background:#fff;border-radius:6px;padding:8px 16px;box-shadow:0 1px 2px #0002}
#failures h2{font-size:15px;margin:4px 0}#failures td{border:0;padding:1px 6px}
td.tl{width:30%;min-width:120px}
.bar{display:block;height:10px;background:#579dff;min-width:1px;position:relative;overflow:hidden}
tr.failed .bar,tr.not-found .bar{background:#c9372c}tr.skipped .bar{background:#ccd}
.bar i{position:absolute;right:0;top:0;bottom:0;background:repeating-linear-gradient(45deg,#fff8 0 3px,#0000 3px 6px)}
.evidence{margin:8px 0;padding:6px 10px;border:1px solid #f0c4c0;border-radius:6px;background:#fffaf9}
.evidence summary{cursor:pointer;font-weight:600}
.evidence dl{display:grid;grid-template-columns:max-content 1fr;gap:2px 12px;margin:6px 0}
.evidence dt{color:#44546f}.evidence dd{margin:0;overflow-wrap:anywhere}
.evidence pre{max-height:220px;overflow:auto;background:#1d2330;color:#e6e8ec;padding:6px;font-size:12px;
white-space:pre-wrap;overflow-wrap:anywhere}
)";

// Thumbnails open in an overlay: a top-level navigation to a data URI is blocked by browsers. A picture
// is loaded when its card comes into view (or it is opened); the filters hide cards by status, reason,
// profile ID and text.
constexpr const char* kScript = R"(
(function(){
function $(id){return document.getElementById(id);}
var cards=[].slice.call(document.querySelectorAll('section.card'));
var only=$('only-failures'),reason=$('reason-filter'),ids=$('id-filter'),search=$('search'),shown=$('shown-count');
var texts=null;
function apply(){
document.body.classList.toggle('failures-only',only.checked);
var r=reason?reason.value:'',q=search.value.trim().toLowerCase();
var want=ids.value.toLowerCase().split(/[;,\s]+/).filter(function(x){return x;});
if(q&&!texts)texts=cards.map(function(c){var b=c.querySelector('div.steps');
return (c.textContent+(b?' '+b.dataset.steps:'')).toLowerCase();});
var n=0;
cards.forEach(function(c,i){
var id=c.dataset.id.toLowerCase();
var ok=(!only.checked||c.dataset.status!=='ok')&&(!r||c.dataset.reason===r)&&
(!want.length||want.some(function(x){return id.indexOf(x)>=0;}))&&(!q||texts[i].indexOf(q)>=0);
if(c.hidden===ok)c.hidden=!ok;if(ok)n++;});
shown.textContent=n;
}
var timer=0;
function later(){clearTimeout(timer);timer=setTimeout(apply,120);}
only.addEventListener('change',apply);if(reason)reason.addEventListener('change',apply);
ids.addEventListener('input',later);search.addEventListener('input',later);apply();
var T=JSON.parse(document.querySelector('main').dataset.texts);
function fill(text,args){return text.replace(/%([1-9])/g,function(m,n){return n<=args.length?args[n-1]:'';});}
function cell(row,cls,text){var c=row.insertCell();if(cls)c.className=cls;c.textContent=text;return c;}
function draw(box){
if(!box.dataset.steps)return;
var steps=JSON.parse(box.dataset.steps),span=0;
steps.forEach(function(s){if(s[7]>=0)span=Math.max(span,s[7]+s[6]);});
var table=document.createElement('table'),head=table.createTHead().insertRow();
['#',T.action,T.content,T.outcome,T.error,T.ms].concat(span>0?[T.timeline]:[]).forEach(function(h){
var th=document.createElement('th');th.textContent=h;head.appendChild(th);});
var body=table.createTBody();
steps.forEach(function(s){
var r=body.insertRow();r.className=s[3];
cell(r,'',s[0]);cell(r,'',s[1]);cell(r,'content',s[2]);cell(r,'',s[4]);cell(r,'',s[5]);cell(r,'ms',String(s[6]));
if(span>0){var c=cell(r,'tl','');if(s[7]>=0){
var b=document.createElement('span');b.className='bar';b.dataset.ms=s[6];
b.style.marginLeft=(100*s[7]/span).toFixed(2)+'%';b.style.width=(100*s[6]/span).toFixed(2)+'%';
b.title=fill(T.timing,[fill(T.stepAction,[s[0],s[1]]),s[7],s[6],s[8]]);
if(s[8]>0&&s[6]>0){var p=document.createElement('i');p.className='pause';p.style.width=(100*s[8]/s[6]).toFixed(2)+'%';b.appendChild(p);}
c.appendChild(b);}}});
box.replaceWith(table);
}
function load(i){if(i.classList.contains('steps')){draw(i);return;}
if(!i.getAttribute('src')&&i.dataset.src)i.src=i.dataset.src;}
var waiting=[].slice.call(document.querySelectorAll('img[data-src],div.steps'));
if('IntersectionObserver' in window){
var seen=new IntersectionObserver(function(es){es.forEach(function(e){
if(e.isIntersecting){load(e.target);seen.unobserve(e.target);}});},{rootMargin:'400px'});
waiting.forEach(function(i){seen.observe(i);});
}else waiting.forEach(load);
var viewer=$('viewer'),big=$('viewer-img');
document.addEventListener('click',function(e){
var a=e.target.closest&&e.target.closest('a.open');
if(a){e.preventDefault();var i=a.querySelector('img');load(i);big.src=i.src;viewer.classList.add('shown');return;}
if(viewer.contains(e.target)){viewer.classList.remove('shown');big.removeAttribute('src');}
});
document.addEventListener('keydown',function(e){if(e.key==='Escape'){viewer.classList.remove('shown');}});
})();
)";

// The id on the number (e.g. count-failed) marks each figure in the page. The label is inserted as
// given, so callers pass localized texts.
std::string count(const char* id, const std::string& label, std::size_t value) {
    return std::string("<div class=\"count\"><b id=\"") + id + "\">" + std::to_string(value) + "</b>" + label +
           "</div>";
}

// What a failed profile is filtered by: its first failure in a few words (the failing step with its outcome
// and error, or the profile's own reason); empty for a profile that did not fail.
std::string failureKey(const ProfileResult& profile, const Texts& t) {
    // The key is the text profiles are grouped by, so two profiles share a filter entry only when
    // their wording comes out exactly equal.
    const auto failure = firstFailure(profile);
    if (!failure)
        return {};
    std::string key;
    // A failing step replaces the not-started text. The profile's own reason is used only when no
    // step failed, and is then joined to the not-started text when both exist.
    if (!failure->started)
        key = t(StringId::HtmlNotStarted);
    if (const auto& step = failure->firstStep) {
        key = t(StringId::HtmlStepOutcome,
                {t(StringId::HtmlStepAction, {t.number(*step), t.action(*step)}), t.outcome(step->outcome)});
        if (!step->reason.empty())
            key = t(StringId::HtmlWhy, {key, step->reason.text(t.language())});
    } else if (!failure->reason.empty()) {
        key = key.empty() ? failure->reason.text(t.language()) : t(StringId::HtmlWhy, {key, failure->reason.text(t.language())});
    }
    return key; // texts from elsewhere are already cut to one short line (runner::reasonDetail)
}

// The distinct failure keys of a run, most frequent first, each with its count.
std::vector<std::pair<std::string, std::size_t>> failureKeys(const std::vector<std::string>& keys) {
    // std::map hands the keys over in alphabetical order, and the stable sort by count keeps that
    // order among ties. Example: {"b":2, "a":2, "c":5} comes out as c, a, b. Empty keys (profiles
    // that did not fail) are not counted.
    std::map<std::string, std::size_t> counts;
    for (const auto& key : keys)
        if (!key.empty())
            ++counts[key];
    std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

// A whole of zero or less gives "0.00%" instead of dividing by zero. Example: 250 of 1000 gives
// "25.00%".
std::string percent(double part, double whole) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return buffer;
}

// The step's bar on the profile's timeline: where it began and how long it took, as parts of the time from
// the script's start to the end of its last step; the runner's pauses in it hatched at its end.
std::string timelineCell(const StepResult& step, long long span, const Texts& t) {
    // A step that was never timed still gets a cell, so the row keeps as many cells as the header.
    if (step.startMs < 0)
        return "<td class=\"tl\"></td>";
    // The pause is kept within the step's own time, and the hatch width is a share of the bar, not
    // of the span. Example: a 300 ms pause in a 1200 ms step hatches 25.00% of the bar.
    const long long pause = std::clamp(step.pauseMs, 0LL, step.milliseconds);
    const std::string label = t(StringId::HtmlStepAction, {t.number(step), t.action(step)});
    const std::string title = t(StringId::HtmlStepTiming, {label, std::to_string(step.startMs),
                                                           std::to_string(step.milliseconds), std::to_string(pause)});
    // Example: startMs 500 and 1000 ms in a span of 4000 give margin-left 12.50% and width 25.00%.
    std::string cell = "<td class=\"tl\"><span class=\"bar\" data-ms=\"" + std::to_string(step.milliseconds) +
                       "\" style=\"margin-left:" + percent(static_cast<double>(step.startMs), static_cast<double>(span)) +
                       ";width:" + percent(static_cast<double>(step.milliseconds), static_cast<double>(span)) +
                       "\" title=\"" + esc(title) + "\">";
    if (pause > 0)
        cell += "<i class=\"pause\" style=\"width:" +
                percent(static_cast<double>(pause), static_cast<double>(step.milliseconds)) + "\"></i>";
    return cell + "</span></td>";
}

// The failing step's panel: the picture, the address as text (never a link to the site), the title, the
// saved page and the console's errors and warnings.
std::string evidencePanel(const StepResult& step, PictureCatalog& pictures, const Texts& t) {
    // The caller only calls this for a step whose evidence is set; it is dereferenced without a
    // check.
    const runner::FailureEvidence& evidence = *step.evidence;
    const std::string number = t.number(step);
    // Panels start open, and data-step carries the same 1-based number as the step table.
    std::string panel = "<details class=\"evidence\" open data-step=\"" + number + "\"><summary>" +
                        t(StringId::HtmlEvidence, {number}) + "</summary>\n";
    if (!step.failureScreenshotFile.empty())
        panel += "<div class=\"shots\">" +
                 pictures.thumbnail(step.failureScreenshotFile, t(StringId::HtmlStepFailed, {number})) + "</div>\n";
    if (!evidence.error.empty())
        panel += "<div class=\"why evidence-error\">" +
                 t(StringId::HtmlEvidenceError, {esc(evidence.error.text(t.language()))}) + "</div>\n";
    // The address and title are escaped as text. The address never becomes an href, so a click on
    // the report does not go to the site.
    panel += "<dl><dt>" + t(StringId::HtmlAddress) + "</dt><dd class=\"url\">" + esc(evidence.url) + "</dd><dt>" +
             t(StringId::HtmlPageTitle) + "</dt><dd class=\"page-title\">" + esc(evidence.title) + "</dd><dt>" +
             t(StringId::HtmlSavedPage) + "</dt><dd>";
    if (!evidence.pageFile.empty())
        panel += "<a class=\"saved-page\" href=\"" + esc(pictures.fileLink(evidence.pageFile)) + "\">" +
                 esc(evidence.pageFile) + "</a>";
    // A saved page and a save error can both appear, joined by a space; with no file, the error
    // stands alone.
    if (!evidence.pageError.empty())
        panel += (evidence.pageFile.empty() ? "" : " ") +
                 t(StringId::HtmlPageNotSaved, {esc(evidence.pageError.text(t.language()))});
    panel += "</dd><dt>" + t(StringId::HtmlConsole) + "</dt><dd>";
    // An empty console shows the no-console text rather than an empty box.
    if (evidence.console.empty()) {
        panel += t(StringId::HtmlNoConsole);
    } else {
        panel += "<pre class=\"console\">";
        for (const auto& line : evidence.console)
            panel += esc(line) + "\n";
        // The cut note follows the last kept line inside the same pre.
        if (evidence.consoleCut)
            panel += t(StringId::HtmlConsoleCut);
        panel += "</pre>";
    }
    return panel + "</dd></dl></details>\n";
}

// place is the 1-based card number that the failures list links to as #card-N. reasonKey is the
// number of the card's distinct failure key, or empty, and the reason filter compares it with its
// option values.
std::string profileCard(const ProfileResult& profile, std::size_t place, const std::string& reasonKey, bool lazySteps,
                        PictureCatalog& pictures, const Texts& t) {
    // The same word serves as the CSS class and as data-status. The script hides by comparing
    // data-status with 'ok'.
    const ProfileStatus state = profileStatus(profile);
    const char* status = state == ProfileStatus::NotStarted ? "not-started"
                         : state == ProfileStatus::Failed   ? "failed"
                                                            : "ok";
    const std::string statusText = t(state == ProfileStatus::NotStarted ? StringId::HtmlNotStarted
                                     : state == ProfileStatus::Failed   ? StringId::HtmlFailed
                                                                        : StringId::HtmlOk);

    std::string card = std::string("<section class=\"card ") + status + "\" id=\"card-" + std::to_string(place) +
                       "\" data-status=\"" + status + "\" data-id=\"" + esc(profile.profileId) + "\" data-reason=\"" +
                       reasonKey + "\"><h2><span class=\"badge\">" + statusText + "</span><span class=\"id\">" +
                       esc(profile.profileId) + "</span><small>" + t.seconds(profileMilliseconds(profile)) +
                       "</small></h2>\n";
    // The profile's data columns and its values each get their own row, and only when they are
    // non-empty.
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
    // Failed attempts are numbered from 1. A profile that started after two failed attempts then
    // shows "started on attempt 3".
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
        // The profile's own reason and the first failing step can both appear. The step line is
        // bold and gets its reason only when it has one.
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

    // Evidence panels come before the step table, one for each step that carries evidence, in
    // script order.
    for (const auto& step : profile.steps)
        if (step.evidence)
            card += evidencePanel(step, pictures, t);

    // The timeline spans the script's start to the end of its last measured step.
    long long span = 0;
    // Untimed steps are left out, so the span is the latest end of any timed step. Example: steps
    // at 0+800 and 900+300 give a span of 1200. A span of 0 drops the timeline column here and in
    // the script.
    for (const auto& step : profile.steps)
        if (step.startMs >= 0)
            span = std::max(span, step.startMs + step.milliseconds);
    const bool timeline = span > 0;

    // Screenshots of all steps are gathered here and placed after the table in one row of figures.
    std::string shots;
    if (!profile.steps.empty()) {
        // Past the first cards the table is drawn by the page's script when the card comes into view: a
        // night's report of thousands of profiles would otherwise take seconds to parse.
        Json rows = Json::array();
        // The static header matches the one the script builds: the same columns, with the timeline
        // column only when there is a span.
        if (!lazySteps)
            card += "<table><thead><tr><th>#</th><th>" + t(StringId::HtmlColumnAction) + "</th><th>" +
                    t(StringId::HtmlColumnContent) + "</th><th>" + t(StringId::HtmlColumnOutcome) + "</th><th>" +
                    t(StringId::HtmlColumnError) + "</th><th>" + t(StringId::HtmlColumnMs) + "</th>" +
                    (timeline ? "<th>" + t(StringId::HtmlColumnTimeline) + "</th>" : std::string()) +
                    "</tr></thead><tbody>\n";
        for (const auto& step : profile.steps) {
            const std::string number = t.number(step);
            // Each lazy row holds nine entries: number, action, content, row class, outcome text,
            // error, ms, startMs and clamped pause. The script reads them as s[0] to s[8] and sets
            // them through textContent, so they are not escaped here.
            if (lazySteps)
                rows.push_back(Json::array({number, t.action(step), step.content, stepOutcomeName(step.outcome),
                                            t.outcome(step.outcome), step.error.text(t.language()), step.milliseconds,
                                            step.startMs, std::clamp(step.pauseMs, 0LL, step.milliseconds)}));
            else
                card += std::string("<tr class=\"") + stepOutcomeName(step.outcome) + "\"><td>" + number +
                        "</td><td>" + esc(t.action(step)) + "</td><td class=\"content\">" + esc(step.content) +
                        "</td><td>" + t.outcome(step.outcome) + "</td><td>" + esc(step.error.text(t.language())) +
                        "</td><td class=\"ms\">" + std::to_string(step.milliseconds) + "</td>" +
                        (timeline ? timelineCell(step, span, t) : std::string()) + "</tr>\n";
            // A step can add up to three figures: its screenshot, its failure picture when it has
            // no evidence panel, and a note when the failure picture could not be taken.
            if (!step.screenshotFile.empty())
                shots += pictures.thumbnail(step.screenshotFile, t(StringId::HtmlStep, {number}));
            // A step with evidence shows its failure picture in its panel.
            if (!step.failureScreenshotFile.empty() && !step.evidence)
                shots += pictures.thumbnail(step.failureScreenshotFile, t(StringId::HtmlStepFailed, {number}));
            if (!step.failureScreenshotError.empty())
                shots += "<figure class=\"shot missing\"><figcaption>" +
                         t(StringId::HtmlNoFailureShot,
                           {number, esc(step.failureScreenshotError.text(t.language()))}) +
                         "</figcaption></figure>";
        }
        // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing. The dump is then
        // escaped for the attribute, and the browser unescapes it before the script's JSON.parse.
        if (lazySteps)
            card += "<div class=\"steps\" data-steps=\"" + esc(rows.dump(-1, ' ', false, Json::error_handler_t::replace)) +
                    "\"></div>\n";
        else
            card += "</tbody></table>\n";
    }
    if (!shots.empty())
        card += "<div class=\"shots\">" + shots + "</div>\n";
    return card + "</section>\n";
}

// The texts the page's script draws a step table with, in the report's language.
std::string tableTexts(const Texts& t) {
    // The keys are the names the script reads from T. The two step texts are looked up without
    // arguments, so the script's fill can put in its own values for their %1–%9 marks.
    const Json texts{{"action", t(StringId::HtmlColumnAction)},     {"content", t(StringId::HtmlColumnContent)},
                     {"outcome", t(StringId::HtmlColumnOutcome)},   {"error", t(StringId::HtmlColumnError)},
                     {"ms", t(StringId::HtmlColumnMs)},             {"timeline", t(StringId::HtmlColumnTimeline)},
                     {"stepAction", t(StringId::HtmlStepAction)},   {"timing", t(StringId::HtmlStepTiming)}};
    return texts.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The failed profiles right after the summary, each with its first failure and a link to its card, so a
// night's failures are read without scrolling through the passing profiles.
std::string failedProfilesList(const std::vector<ProfileResult>& profiles, const std::vector<std::string>& keys,
                               const Texts& t) {
    // keys runs parallel to profiles, with one entry for each; an empty key means the profile did
    // not fail. The link i+1 matches the place profileCard gives the same profile.
    std::string rows;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (keys[i].empty())
            continue;
        ++failed;
        const bool notStarted = profileStatus(profiles[i]) == ProfileStatus::NotStarted;
        rows += "<tr><td><a href=\"#card-" + std::to_string(i + 1) + "\">" + esc(profiles[i].profileId) +
                "</a></td><td>" + t(notStarted ? StringId::HtmlNotStarted : StringId::HtmlFailed) + "</td><td>" +
                esc(keys[i]) + "</td></tr>\n";
    }
    // A run without failures gets no section at all, not an empty table.
    if (failed == 0)
        return {};
    return "<section id=\"failures\"><h2>" + t(StringId::HtmlFailedProfiles, {std::to_string(failed)}) +
           "</h2><table><tbody>\n" + rows + "</tbody></table></section>\n";
}

} // namespace

// Returns the file's bytes as a string, or nothing when it cannot be read, which thumbnail shows
// as a missing picture.
std::optional<std::string> readPictureFile(const std::string& path) {
    auto bytes = platform::readWholeFile(platform::pathFromUtf8(path));
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

std::string htmlReport(const RunReport& report, const HtmlReportOptions& options) {
    const Texts t(options.language);
    // The totals feed both the count boxes and the fallback time below.
    const RunTotals totals = runTotals(report.profiles);

    std::string meta;
    if (!options.scriptName.empty())
        meta += "<span>" + t(StringId::HtmlScript) + " <b id=\"script\">" + esc(options.scriptName) + "</b></span>";
    if (!options.startedAt.empty())
        meta += "<span>" + t(StringId::HtmlStarted) + " <b id=\"started\">" + esc(options.startedAt) + "</b></span>";
    // A negative wall time means the run's length is unknown. The header then shows the sum of
    // step times under a different label.
    if (options.wallMilliseconds >= 0)
        meta += "<span>" + t(StringId::HtmlWallTime) + " <b id=\"wall\">" + t.seconds(options.wallMilliseconds) +
                "</b></span>";
    else
        meta += "<span>" + t(StringId::HtmlStepsTook) + " <b id=\"wall\">" + t.seconds(totals.stepMilliseconds) +
                "</b></span>";

    const std::string title = t(StringId::HtmlTitle);
    // The policy allows no network fetches: only inline style and script, and pictures from data:,
    // file: or the page's own origin.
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
    // The list error is appended only when one was recorded.
    if (report.profileListFailed)
        html += "<div class=\"banner\" id=\"list-failed\">" + t(StringId::HtmlListFailed) +
                (report.profileListError.empty() ? std::string()
                                                 : " " + esc(report.profileListError.text(options.language))) +
                "</div>\n";
    if (report.interrupted)
        html += "<div class=\"banner\" id=\"interrupted\">" + t(StringId::HtmlInterrupted) + "</div>\n";
    // Each key is worked out once and reused by the failures list, the reason filter and the
    // cards.
    std::vector<std::string> keys;
    keys.reserve(report.profiles.size());
    for (const auto& profile : report.profiles)
        keys.push_back(failureKey(profile, t));
    const auto distinct = failureKeys(keys);
    // Keys are numbered by frequency rank from 1. The filter's option values and the cards'
    // data-reason carry these numbers rather than the texts. Example: "A" three times and "B" once
    // give A=1 and B=2.
    std::map<std::string, std::size_t> keyIndex;
    for (std::size_t i = 0; i < distinct.size(); ++i)
        keyIndex[distinct[i].first] = i + 1;
    html += failedProfilesList(report.profiles, keys, t);
    html += "<div class=\"filter\"><label><input type=\"checkbox\" id=\"only-failures\"> " +
            t(StringId::HtmlFailuresOnly) + "</label>";
    // With no failures the select is left out; the script checks for its absence before reading
    // it.
    if (!distinct.empty()) {
        html += "<select id=\"reason-filter\"><option value=\"\">" + t(StringId::HtmlEveryReason) + "</option>";
        for (std::size_t i = 0; i < distinct.size(); ++i)
            html += "<option value=\"" + std::to_string(i + 1) + "\">" + esc(distinct[i].first) + " (" +
                    std::to_string(distinct[i].second) + ")</option>";
        html += "</select>";
    }
    // The shown count starts at all profiles, and the script's apply rewrites it on load and after
    // each filter change.
    html += "<input type=\"search\" id=\"id-filter\" placeholder=\"" + t(StringId::HtmlIdFilter) +
            "\"><input type=\"search\" id=\"search\" placeholder=\"" + t(StringId::HtmlSearch) + "\"> <span>" +
            t(StringId::HtmlShownCount, {"<b id=\"shown-count\">" + std::to_string(report.profiles.size()) + "</b>",
                                         std::to_string(report.profiles.size())}) +
            "</span></div>\n<main data-texts=\"" + esc(tableTexts(t)) + "\">\n";
    // One catalog for every card, so the embedding budget is spent in page order.
    PictureCatalog pictures(options, t);
    // Cards at index 200 and later, i.e. from the 201st, get lazy step tables. A profile without a
    // key gets an empty data-reason.
    for (std::size_t i = 0; i < report.profiles.size(); ++i)
        html += profileCard(report.profiles[i], i + 1, keys[i].empty() ? std::string() : std::to_string(keyIndex[keys[i]]),
                            i >= kCardsWithStaticSteps, pictures, t);
    // The viewer sits outside main; the click handler fills its image and shows it.
    html += "</main>\n<div id=\"viewer\"><img id=\"viewer-img\" alt=\"" + t(StringId::HtmlFullSize) +
            "\"></div>\n<script>" + std::string(kScript) + "</script>\n</body></html>\n";
    return html;
}

// The report folder is the parent of the report file; a bare name such as "report.html" gives "."
// so links stay relative. Pictures are read from disk, and the per-picture limit keeps its
// default.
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
