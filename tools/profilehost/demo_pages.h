#pragma once
// The demo pages the local profile host serves under /demo/, for the demo script and end-to-end tests:
// a search form (input "sb_form_q", button "sb_form_go", result in "result"), a page with an iframe, a
// long page for scrolling, a page of links, and a page for recording (elements without ids, repeated
// link texts, a frame with a form; another with a frame of another site and a link to a new tab), a login
// that sets a cookie in the profile, three list pages joined by "Next" links and an account balance. Pure
// functions; any thread.

#include <optional>
#include <string>

namespace zelvane::profilehost {

// The HTML of the page at path (with its query value q for the search page and the recording
// frame), or nothing for an
// unknown path. origin ("http://host:port", from the request) makes the links page's addresses absolute
// and gives the other site of the other site's frame.
std::optional<std::string> demoPage(const std::string& path, const std::string& query, const std::string& origin);

// The balance the demo account page (/demo/balance?q=PROFILE) shows for a profile: "100.25" to "999.25".
std::string demoBalance(const std::string& profileId);

// Text made safe to stand inside HTML element content and attribute values.
std::string htmlEscape(const std::string& text);

} // namespace zelvane::profilehost
