#pragma once
// The built-in demo script (script text) in its English and Chinese variants, and the hint lines the
// window logs beside it. Constants only.

#include <array>
#include <string_view>

namespace zelvane::shell {

// The two variants differ only in the text typed into the search box (row 4).
inline constexpr std::string_view kDemoScriptEnglish =
    R"([{"content":"https:\/\/www.bing.com\/","type":0},{"content":"5000","type":2},)"
    R"({"content":"sb_form_q","type":4},{"content":"Browser automation test","type":6},)"
    R"({"content":"1000","type":3},{"content":"sb_form_go","type":4},{"content":"","type":7},)"
    R"({"content":"5000","type":3}])";

inline constexpr std::string_view kDemoScriptChinese =
    R"([{"content":"https:\/\/www.bing.com\/","type":0},{"content":"5000","type":2},)"
    R"({"content":"sb_form_q","type":4},{"content":"\u6d4f\u89c8\u5668\u81ea\u52a8\u5316\u6d4b\u8bd5","type":6},)"
    R"({"content":"1000","type":3},{"content":"sb_form_go","type":4},{"content":"","type":7},)"
    R"({"content":"5000","type":3}])";

// The hint lines the window logs beside it, word for word in either language.
inline constexpr std::array<std::string_view, 4> kDemoHints{
    R"(FindElementByXPath example: //input[@name="email" and @data-loginname="loginEmail"])",
    R"(FindElementByXPath example: //input[@name="password" and @type="password"])",
    R"(FindElementByXPath example: //div[@class="W_unlogin_v5"])",
    R"(FindElementByXPath example: //a[@action-type="btn_submit" and @node-type="submitBtn" ])",
};

} // namespace zelvane::shell
