/*
 * Gathers evidence from the browser's first page over DevTools. ConsoleWatch::start opens its own
 * connection and enables the Runtime and Log domains. It then runs read() on a thread that turns
 * each event into a line with consoleLineOf and keeps the lines at or after the start time, up to
 * kMaxConsoleLines, under mutex_ for lines(). snapshotPage runs kSnapshotScript in the page with
 * one Runtime.evaluate on a short-lived connection. savedPageHtml then wraps that result behind a
 * Content-Security-Policy header to be saved as a file.
 */
#include "devtools/page_evidence.h"

#include "base/utf8.h"
#include "base/utf8_cut.h"
#include "devtools/devtools_navigation.h"
#include "devtools/devtools_session.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zelvane::devtools {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A connection to the browser's first page, the one the run navigates.
base::Result<std::unique_ptr<DevToolsConnection>> openFirstPage(const std::string& debuggerHost, int port) {
    // Each call looks the page up again and opens a fresh connection, so the watch and a snapshot
    // never share one. An empty address means no page target was listed.
    const std::string url = FindPageWebSocketUrl(debuggerHost, port);
    if (url.empty())
        return base::fail(base::Failure::Network, "the browser has no page target");
    return DevToolsConnection::open(url);
}

std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text)
        line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    return line;
}

std::string remoteValue(const json& object) {
    if (!object.is_object())
        return {};
    // An object's own value comes first: strings as they are, anything else as compact JSON with
    // bad UTF-8 replaced rather than thrown on. Failing that, its string description is used, then
    // its bare type, such as "undefined".
    if (auto value = object.find("value"); value != object.end())
        return value->is_string() ? value->get<std::string>() : value->dump(-1, ' ', false, json::error_handler_t::replace);
    if (auto description = object.find("description"); description != object.end() && description->is_string())
        return description->get<std::string>();
    if (auto type = object.find("type"); type != object.end() && type->is_string())
        return type->get<std::string>();
    return {};
}

std::string frameText(const json& frame) {
    if (!frame.is_object())
        return {};
    const std::string function = frame.value("functionName", std::string());
    // DevTools numbers lines and columns from 0, so 1 is added to each: lineNumber 9 and
    // columnNumber 0 in app.js give "app.js:10:1".
    const std::string where = frame.value("url", std::string()) + ":" +
                              std::to_string(frame.value("lineNumber", 0) + 1) + ":" +
                              std::to_string(frame.value("columnNumber", 0) + 1);
    // An unnamed function shows only its location; a named one shows "name (location)".
    return function.empty() ? where : function + " (" + where + ")";
}

// The first frame of a stack trace object, as text; empty when it has none.
std::string firstFrame(const json& stack) {
    if (!stack.is_object())
        return {};
    const auto frames = stack.find("callFrames");
    if (frames == stack.end() || !frames->is_array() || frames->empty())
        return {};
    return frameText(frames->front());
}

// Builds the page's HTML in the page: scripts, handlers and script addresses left out, form fields with
// what they hold now (no password), stylesheets of the same site inlined, frames of the same site inlined
// as sandboxed srcdoc, other frames replaced by a note. Stops adding once the text passes the limit.
constexpr const char* kSnapshotScript = R"JS((function(limit){
var size=0,cut=false;
var DROP={SCRIPT:1,NOSCRIPT:1,OBJECT:1,EMBED:1,APPLET:1,BASE:1,PORTAL:1};
var VOID={AREA:1,BR:1,COL:1,HR:1,IMG:1,INPUT:1,META:1,SOURCE:1,TRACK:1,WBR:1,PARAM:1};
var RAW={STYLE:1,XMP:1,NOEMBED:1,NOFRAMES:1};
var URLATTR=/^(href|src|action|formaction|xlink:href|data|poster|background|ping|srcset|codebase|cite|manifest)$/;
function t(s){return s.replace(/&/g,'&amp;').replace(/</g,'&lt;').replace(/>/g,'&gt;');}
function a(s){return s.replace(/&/g,'&amp;').replace(/"/g,'&quot;');}
function doc(d,depth){var r=d.documentElement;return r?'<!DOCTYPE html>'+node(r,depth):'';}
function node(n,depth){
if(cut)return '';
if(n.nodeType===3){var p=n.parentNode,s=p&&RAW[p.nodeName]?n.data.replace(/<\//g,'<\\/'):t(n.data);size+=s.length;return s;}
if(n.nodeType===8)return '';
if(n.nodeType!==1)return '';
var tag=n.nodeName.toUpperCase();
if(DROP[tag])return '';
if(tag==='META'&&/refresh/i.test(n.getAttribute('http-equiv')||''))return '';
if(tag==='LINK'){
if(/stylesheet/i.test(n.getAttribute('rel')||'')&&n.sheet){try{var css=[].map.call(n.sheet.cssRules,function(r){return r.cssText;}).join('\n');
size+=css.length;return '<style>'+css.replace(/<\//g,'<\\/')+'</style>';}catch(e){}}
return '';}
var name=n.localName,o='<'+name;
for(var i=0;i<n.attributes.length;i++){var at=n.attributes[i],k=at.name.toLowerCase(),v=at.value;
if(k.indexOf('on')===0)continue;
if(URLATTR.test(k)&&/^\s*(javascript|vbscript|data:text\/html|data:application|data:image\/svg)/i.test(v))continue;
if((tag==='IFRAME'||tag==='FRAME')&&(k==='src'||k==='srcdoc'||k==='sandbox'))continue;
if(tag==='INPUT'&&(k==='value'||k==='checked'))continue;
if(tag==='OPTION'&&k==='selected')continue;
o+=' '+at.name+'="'+a(v)+'"';}
if(tag==='INPUT'){var ty=(n.type||'').toLowerCase();
if(ty==='checkbox'||ty==='radio'){if(n.checked)o+=' checked';}
else if(ty!=='password'&&ty!=='file')o+=' value="'+a(n.value)+'"';}
if(tag==='OPTION'&&n.selected)o+=' selected';
if(tag==='IFRAME'||tag==='FRAME'){var inner=null;
try{if(depth<4&&n.contentDocument)inner=doc(n.contentDocument,depth+1);}catch(e){}
o+=' sandbox="" srcdoc="'+a(inner!==null?inner:'<p>(a frame of another site, not reachable)</p>')+'"';}
o+='>';size+=o.length;
if(VOID[tag])return o;
if(tag==='TEXTAREA')return o+t(n.value)+'</'+name+'>';
var kids=tag==='TEMPLATE'&&n.content?n.content.childNodes:n.childNodes;
for(var j=0;j<kids.length;j++){if(size>limit){cut=true;break;}o+=node(kids[j],depth);}
return o+'</'+name+'>';}
var html=doc(document,0);
return {url:location.href,title:document.title,html:html,cut:cut};
}))JS";

} // namespace

std::string consoleLineOf(const std::string& method, const std::string& paramsJson, double& timestampMs, bool& wanted) {
    // wanted is set only at the very end, so every early return reports an unwanted message and
    // leaves timestampMs untouched.
    wanted = false;
    // Params that cannot be parsed, or that are not an object, give an empty, unwanted line.
    const json params = json::parse(paramsJson, nullptr, false);
    if (!params.is_object())
        return {};
    std::string line;
    if (method == "Runtime.consoleAPICalled") {
        const std::string type = params.value("type", std::string());
        // Only error, warning and assert calls count; assert gets the "error: " label below.
        if (type != "error" && type != "warning" && type != "assert")
            return {};
        std::string text;
        if (auto args = params.find("args"); args != params.end() && args->is_array())
            for (const auto& arg : *args)
                text += (text.empty() ? "" : " ") + remoteValue(arg);
        line = (type == "warning" ? "warning: " : "error: ") + text;
        if (auto stack = params.find("stackTrace"); stack != params.end())
            if (const std::string frame = firstFrame(*stack); !frame.empty())
                line += " (" + frame + ")";
        timestampMs = params.value("timestamp", 0.0);
    } else if (method == "Runtime.exceptionThrown") {
        const json details = params.value("exceptionDetails", json::object());
        std::string text = details.value("text", std::string());
        if (auto exception = details.find("exception"); exception != details.end()) {
            std::string description = remoteValue(*exception);
            // Only the description's first line is kept. Text and description are merged without
            // repeating, so "Uncaught" and "TypeError: a" give "Uncaught TypeError: a", and equal
            // ones give just one.
            description = description.substr(0, description.find('\n'));
            if (!description.empty())
                text = text.empty() || text == description ? description : text + " " + description;
        }
        line = "exception: " + text;
        std::string frame = details.contains("stackTrace") ? firstFrame(details["stackTrace"]) : std::string();
        // Without a usable stack trace, the details' own url, line and column serve as the
        // location.
        if (frame.empty() && details.contains("url"))
            frame = frameText(details);
        if (!frame.empty())
            line += " at " + frame;
        timestampMs = params.value("timestamp", 0.0);
    } else if (method == "Log.entryAdded") {
        const json entry = params.value("entry", json::object());
        const std::string level = entry.value("level", std::string());
        if (level != "error" && level != "warning")
            return {};
        line = level + ": " + entry.value("text", std::string());
        if (const std::string url = entry.value("url", std::string()); !url.empty())
            line += " (" + url + ")";
        // Log entries carry their time inside entry, not at the top level of params.
        timestampMs = entry.value("timestamp", 0.0);
    } else {
        return {};
    }
    wanted = true;
    // The finished line is made one line, then well-formed UTF-8, then cut to
    // kMaxConsoleLineBytes.
    return base::cutUtf8(base::wellFormedUtf8(oneLine(line)), kMaxConsoleLineBytes);
}

ConsoleWatch::ConsoleWatch(std::unique_ptr<DevToolsConnection> connection, double sinceEpochMs)
    : connection_(std::move(connection)), since_(sinceEpochMs) {}

base::Result<std::unique_ptr<ConsoleWatch>> ConsoleWatch::start(const std::string& debuggerHost, int port,
                                                                 double sinceEpochMs) {
    auto connection = openFirstPage(debuggerHost, port);
    if (!connection)
        return base::fail(connection.error().kind, connection.message());
    // Both domains: the console and uncaught exceptions come through Runtime, the browser's own messages
    // (a resource that failed to load, a blocked request) through Log.
    for (const char* domain : {"Runtime.enable", "Log.enable"})
        if (auto enabled = (*connection)->root().call(domain); !enabled)
            return base::fail(enabled.error().kind, std::string(domain) + ": " + enabled.message());
    // new is used because the constructor is private. The thread starts only after both domains
    // are enabled, so a failed enable returns before any thread exists.
    std::unique_ptr<ConsoleWatch> watch(new ConsoleWatch(std::move(*connection), sinceEpochMs));
    // The thread holds a raw pointer to the watch; the destructor joins it before any member goes
    // away.
    watch->reader_ = std::thread([w = watch.get()] { w->read(); });
    return watch;
}

ConsoleWatch::~ConsoleWatch() {
    // Stop is set and the thread joined before closing, so read() never touches the connection
    // after close(). read() sees the flag within one 100 ms wait.
    stop_.store(true);
    if (reader_.joinable())
        reader_.join();
    connection_->close();
}

void ConsoleWatch::read() {
    while (!stop_.load()) {
        // The 100 ms wait bounds how long the destructor's join can take.
        auto event = connection_->nextEvent(100ms);
        if (!event)
            return; // the connection is gone: the page or browser closed
        if (!*event)
            continue;
        double timestamp = 0;
        bool wanted = false;
        std::string line = consoleLineOf((*event)->method, (*event)->params.dump(-1, ' ', false, json::error_handler_t::replace),
                                         timestamp, wanted);
        // Messages from before the script began are replayed when the domains are enabled: left out.
        if (!wanted || timestamp < since_)
            continue;
        // Once kMaxConsoleLines are held, new lines are dropped rather than old ones, and cut_
        // records that any were.
        std::lock_guard lock(mutex_);
        if (lines_.size() < kMaxConsoleLines)
            lines_.push_back(std::move(line));
        else
            cut_ = true;
    }
}

std::vector<std::string> ConsoleWatch::lines(bool& cut) const {
    std::lock_guard lock(mutex_);
    cut = cut_;
    // A copy is taken under the lock, so the caller can use it while the reader keeps adding
    // lines.
    return lines_;
}

base::Result<PageSnapshot> snapshotPage(const std::string& debuggerHost, int port, std::size_t maxBytes) {
    auto connection = openFirstPage(debuggerHost, port);
    if (!connection)
        return base::fail(connection.error().kind, connection.message());
    // The script is a function expression; appending "(maxBytes)" calls it with the limit, so
    // 500000 gives "...)(500000)".
    const std::string expression = std::string(kSnapshotScript) + "(" + std::to_string(maxBytes) + ")";
    // returnByValue brings the script's object back as JSON. The call waits 6000 ms, one second
    // longer than the 5000 ms given to the evaluation itself.
    auto answer = (*connection)->root().call(
        "Runtime.evaluate", json{{"expression", expression}, {"returnByValue", true}, {"timeout", 5000}}, 6000ms);
    (*connection)->close();
    if (!answer)
        return base::fail(answer.error().kind, answer.message());
    const json& result = (*answer)["result"];
    // A script that threw, or a value not shaped as the script's object, both come back as one
    // BadAnswer failure.
    if (answer->contains("exceptionDetails") || !result.is_object() || !result.contains("value") ||
        !result["value"].is_object())
        return base::fail(base::Failure::BadAnswer, "the page could not be read");
    const json& value = result["value"];
    PageSnapshot snapshot;
    snapshot.url = base::wellFormedUtf8(value.value("url", std::string()));
    snapshot.title = base::wellFormedUtf8(value.value("title", std::string()));
    snapshot.html = base::wellFormedUtf8(value.value("html", std::string()));
    snapshot.cut = value.value("cut", false);
    // The script checks size only between children and counts UTF-16 code units, so the HTML can
    // still run past maxBytes in UTF-8 bytes. It is cut here and marked cut.
    if (snapshot.html.size() > maxBytes) {
        snapshot.html = base::cutUtf8(std::move(snapshot.html), maxBytes);
        snapshot.cut = true;
    }
    return snapshot;
}

std::string savedPageHtml(const PageSnapshot& snapshot, const std::string& cutNote) {
    // Before anything of the page: the parser puts these in the page's head. The policy lets the page show
    // its own styles and embedded pictures and nothing else: no script runs and nothing is fetched.
    std::string html = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'; img-src data:; font-src data:; frame-src 'self' data: about:\">\n";
    // cutNote goes in as given, inside a tinted bar above the page.
    if (snapshot.cut)
        html += "<div style=\"background:#fde2e1;color:#8a1c14;padding:6px;font:14px sans-serif\">" + cutNote +
                "</div>\n";
    std::string page = snapshot.html;
    // The snapshot's own doctype (15 characters) is removed because the header already begins with
    // one.
    if (page.starts_with("<!DOCTYPE html>"))
        page.erase(0, 15);
    return html + page + "\n";
}

} // namespace zelvane::devtools
