#include "demo_pages.h"

namespace zelvane::profilehost {

namespace {

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body>\n" + body +
           "\n</body></html>\n";
}

const char* const kNav = "<p><a href=\"/demo/\">Demo pages</a></p>";

std::string searchPage(const std::string& q) {
    std::string body = std::string(kNav) +
                       "<h1>Demo search</h1>\n"
                       "<form id=\"sb_form\" action=\"/demo/search\" method=\"get\">\n"
                       "  <input id=\"sb_form_q\" name=\"q\" type=\"search\" value=\"\" autocomplete=\"off\">\n"
                       "  <input id=\"sb_form_go\" type=\"submit\" value=\"Search\">\n"
                       "</form>\n";
    if (!q.empty())
        body += "<p id=\"result\">You searched for: " + htmlEscape(q) + "</p>\n";
    return page(q.empty() ? "Demo search" : "Search: " + htmlEscape(q), body);
}

std::string framePage() {
    return page("Demo frame", std::string(kNav) +
                                  "<h1>Page with a frame</h1>\n"
                                  "<iframe id=\"demo_frame\" name=\"demo_frame\" src=\"/demo/inner\" width=\"600\" "
                                  "height=\"200\"></iframe>\n");
}

std::string innerPage() {
    return page("Demo frame content", "<p id=\"inner_text\">Inside the frame</p>\n"
                                      "<input id=\"inner_q\" type=\"text\">\n"
                                      "<button id=\"inner_go\" type=\"button\" "
                                      "onclick=\"document.getElementById('inner_text').textContent="
                                      "'Clicked: '+document.getElementById('inner_q').value\">Go</button>\n");
}

std::string longPage() {
    std::string body = std::string(kNav) + "<h1>Long page</h1>\n";
    for (int i = 1; i <= 200; ++i)
        body += "<p id=\"line" + std::to_string(i) + "\">Line " + std::to_string(i) + "</p>\n";
    body += "<p id=\"bottom\">Bottom of the page</p>\n";
    return page("Demo long page", body);
}

// Absolute addresses, so that a link's href attribute can be opened as it stands.
std::string linksPage(const std::string& origin) {
    const std::string base = htmlEscape(origin);
    return page("Demo links",
                std::string(kNav) + "<h1>Links</h1>\n<ul>\n<li><a id=\"to_search\" href=\"" + base +
                    "/demo/search?q=from+a+link\">Search from a link</a></li>\n<li><a id=\"to_long\" href=\"" + base +
                    "/demo/long\">Long page</a></li>\n<li><a id=\"to_frame\" href=\"" + base +
                    "/demo/frame\">Page with a frame</a></li>\n</ul>\n");
}

// For recording: buttons and links without ids (two alike, so only a path tells them apart), a link
// with a unique text, a field with an id, and a frame whose form has neither ids nor a named button.
// Every click on an element with data-mark adds the mark to "clicks", so a replay's effects can be read.
std::string recordPage() {
    return page("Demo recording",
                std::string(kNav) +
                    "<h1>Recording</h1>\n"
                    "<input id=\"top_note\" type=\"text\">\n"
                    "<div id=\"panel\">\n"
                    "  <button type=\"button\" data-mark=\"count1\">Count</button>\n"
                    "  <button type=\"button\" data-mark=\"count2\" onclick=\"document.getElementById('status')."
                    "textContent='count 2: '+document.getElementById('top_note').value\">Count</button>\n"
                    "  <ul><li><a href=\"#more-1\" data-mark=\"more1\">More</a></li>\n"
                    "  <li><a href=\"#more-2\" data-mark=\"more2\">More</a></li></ul>\n"
                    "  <p><a href=\"#details\" data-mark=\"details\">Details</a></p>\n"
                    "</div>\n"
                    "<p id=\"status\">idle</p>\n"
                    "<p id=\"clicks\"></p>\n"
                    "<iframe id=\"record_frame\" src=\"/demo/record-inner\" width=\"600\" height=\"150\"></iframe>\n"
                    "<script>document.addEventListener('click',function(e){var m=e.target.getAttribute&&"
                    "e.target.getAttribute('data-mark');if(m)document.getElementById('clicks').textContent+=m+';';});"
                    "</script>\n");
}

std::string recordInnerPage(const std::string& note) {
    std::string body = "<form action=\"/demo/record-inner\" method=\"get\">\n"
                       "  <input name=\"q\" type=\"text\">\n"
                       "  <button type=\"submit\">Save</button>\n"
                       "</form>\n";
    if (!note.empty())
        body += "<p id=\"saved\">saved: " + htmlEscape(note) + "</p>\n";
    return page("Demo recording frame", body);
}

// For recording: a frame of another site (the other of 127.0.0.1 and localhost), which the browser runs
// apart from the page, and a link that opens a new tab.
std::string recordOtherSitePage(const std::string& origin) {
    std::string other = origin;
    if (auto at = other.find("://127.0.0.1"); at != std::string::npos)
        other.replace(at + 3, 9, "localhost");
    else if (auto local = other.find("://localhost"); local != std::string::npos)
        other.replace(local + 3, 9, "127.0.0.1");
    return page("Demo recording, another site's frame",
                std::string(kNav) + "<h1>A frame of another site</h1>\n<input id=\"top_field\" type=\"text\">\n" +
                    "<iframe id=\"other_frame\" src=\"" + htmlEscape(other) +
                    "/demo/record-inner\" width=\"600\" height=\"150\"></iframe>\n"
                    "<p><a id=\"new_tab\" href=\"/demo/links\" target=\"_blank\">Links in a new tab</a></p>\n");
}

// For failure evidence: a page that logs a console error and a warning and throws once, whose field echoes
// what is typed into the console, and whose script marks the title each time it runs (so a saved copy that
// ran it would show a second mark). There is no element with the id pay_button.
std::string consolePage() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Demo console</title></head>\n"
           "<body onload=\"document.body.setAttribute('data-loaded','yes')\">\n" +
           std::string(kNav) +
           "<h1>Console</h1>\n"
           "<input id=\"note\" type=\"text\" oninput=\"console.warn('typed: '+this.value)\">\n"
           "<p id=\"status\">Nothing to pay here.</p>\n"
           "<script>document.title+=' (script ran)';console.error('demo console error');"
           "setTimeout(function throwOnce(){throw new Error('demo exception');},0);</script>\n"
           "</body></html>\n";
}

std::string indexPage() {
    return page("Demo pages", "<h1>Demo pages</h1>\n<ul>\n"
                              "<li><a href=\"/demo/search\">Search form</a></li>\n"
                              "<li><a href=\"/demo/frame\">Page with a frame</a></li>\n"
                              "<li><a href=\"/demo/long\">Long page</a></li>\n"
                              "<li><a href=\"/demo/links\">Links</a></li>\n"
                              "<li><a href=\"/demo/console\">Console errors</a></li>\n"
                              "</ul>\n");
}

// A login that lives in the profile: the button sets a cookie that lasts a day, so the profile's browser is
// still logged in on the next visit; the page then shows "welcome" instead of "login_button".
std::string loginPage() {
    return page("Login", "<h1>Login</h1>\n<p id=\"welcome\" hidden>Welcome back</p>\n"
                         "<p><button id=\"login_button\" hidden onclick=\"document.cookie='demo_login=yes; "
                         "max-age=86400; path=/'; location.reload()\">Log in</button></p>\n"
                         "<script>const inside = document.cookie.split('; ').includes('demo_login=yes');\n"
                         "document.getElementById(inside ? 'welcome' : 'login_button').hidden = false;</script>\n");
}

// Three pages of a list; each but the last has a "Next" link (id "next") to the following one.
std::string listPage(const std::string& query) {
    int number = 1;
    if (query == "2" || query == "3")
        number = query[0] - '0';
    std::string body = "<h1>List page " + std::to_string(number) + "</h1>\n<ul><li id=\"item\">item " +
                       std::to_string(number) + "</li></ul>\n";
    if (number < 3)
        body += "<p><a id=\"next\" href=\"/demo/list?q=" + std::to_string(number + 1) + "\">Next</a></p>\n";
    return page("List", body);
}

} // namespace

std::string demoBalance(const std::string& profileId) {
    unsigned sum = 0;
    for (const unsigned char c : profileId)
        sum += c;
    return std::to_string(100 + sum % 900) + ".25";
}

namespace {

// The balance of the profile named by q, as an account page would show it (element "balance").
std::string balancePage(const std::string& query) {
    return page("Balance", "<h1>Account " + htmlEscape(query) + "</h1>\n<p>Balance: <span id=\"balance\">" +
                               demoBalance(query) + "</span></p>\n");
}

} // namespace

std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> demoPage(const std::string& path, const std::string& query, const std::string& origin) {
    if (path == "/demo" || path == "/demo/" || path == "/demo/index.html")
        return indexPage();
    if (path == "/demo/search")
        return searchPage(query);
    if (path == "/demo/frame")
        return framePage();
    if (path == "/demo/inner")
        return innerPage();
    if (path == "/demo/long")
        return longPage();
    if (path == "/demo/links")
        return linksPage(origin);
    if (path == "/demo/record")
        return recordPage();
    if (path == "/demo/console")
        return consolePage();
    if (path == "/demo/record-inner")
        return recordInnerPage(query);
    if (path == "/demo/login")
        return loginPage();
    if (path == "/demo/list")
        return listPage(query);
    if (path == "/demo/balance")
        return balancePage(query);
    if (path == "/demo/record-other-site")
        return recordOtherSitePage(origin);
    return std::nullopt;
}

} // namespace zelvane::profilehost
