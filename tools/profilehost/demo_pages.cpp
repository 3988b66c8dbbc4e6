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

std::string indexPage() {
    return page("Demo pages", "<h1>Demo pages</h1>\n<ul>\n"
                              "<li><a href=\"/demo/search\">Search form</a></li>\n"
                              "<li><a href=\"/demo/frame\">Page with a frame</a></li>\n"
                              "<li><a href=\"/demo/long\">Long page</a></li>\n"
                              "<li><a href=\"/demo/links\">Links</a></li>\n"
                              "</ul>\n");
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
    return std::nullopt;
}

} // namespace zelvane::profilehost
