// cssToXPath: the simple CSS selectors an imported recording may carry, and the ones refused with a reason.
#include "script/css_xpath.h"

#include <gtest/gtest.h>

namespace zelvane::script {
namespace {

struct Converted {
    const char* css;
    const char* xpath;
};

// Every case must come back as exactly this XPath text. The cases cover several conversions. Type
// names are lowercased ("DIV" gives "//div"). A class is matched as a whole space-separated token,
// so "primary" does not match "primaryX". A space between compounds becomes "//" and ">" becomes
// "/". Spaces around the selector or inside brackets are dropped. A value holding an apostrophe is
// put in double quotes.
TEST(CssToXPath, ConvertsSimpleSelectors) {
    const Converted cases[] = {
        {"#q", "//*[@id='q']"},
        {"input", "//input"},
        {"DIV", "//div"},
        {"*", "//*"},
        {"button.primary", "//button[contains(concat(' ',normalize-space(@class),' '),' primary ')]"},
        {".a.b", "//*[contains(concat(' ',normalize-space(@class),' '),' a ')]"
                 "[contains(concat(' ',normalize-space(@class),' '),' b ')]"},
        {"[name=x]", "//*[@name='x']"},
        {"[ name = \"x y\" ]", "//*[@name='x y']"},
        {"a[href='/next']", "//a[@href='/next']"},
        {"a[href^='https:']", "//a[starts-with(@href,'https:')]"},
        {"a[href*=demo]", "//a[contains(@href,'demo')]"},
        {"[rel~=nofollow]", "//*[contains(concat(' ',normalize-space(@rel),' '),concat(' ','nofollow',' '))]"},
        {"input[disabled]", "//input[@disabled]"},
        {"input#q[type=text]", "//input[@id='q'][@type='text']"},
        {"form .row > input", "//form//*[contains(concat(' ',normalize-space(@class),' '),' row ')]/input"},
        {"ul>li", "//ul/li"},
        {"  #q  ", "//*[@id='q']"},
        {"[title=\"it's\"]", "//*[@title=\"it's\"]"},
        {"#é", "//*[@id='é']"},
    };
    // All cases run inside one test, so the trace labels each failure with its CSS text.
    for (const Converted& c : cases) {
        SCOPED_TRACE(c.css);
        const CssConversion out = cssToXPath(c.css);
        // Asserting rather than expecting stops the case before *out would read a conversion that
        // holds only a refusal message.
        ASSERT_TRUE(out) << out.message();
        EXPECT_EQ(*out, c.xpath);
    }
}

// Only a part of the refusal message is given, so its wording can change as long as that key
// phrase stays.
struct Refused {
    const char* css;
    const char* reasonPart;
};

// Each selector must be refused, for several kinds of reason. Some need matching the XPath form
// cannot give: pseudo-classes, sibling combinators, selector lists, escapes, '$=', '|=' and case
// flags. Others are malformed: empty after trimming, an unclosed bracket or quote, a dangling
// combinator, or a name missing or starting with a digit.
TEST(CssToXPath, RefusesWhatItCannotSay) {
    const Refused cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"li:nth-child(2)", "pseudo-classes"},
        {"a::before", "pseudo-classes"},
        {"h1 + p", "sibling"},
        {"h1 ~ p", "sibling"},
        {"#a, #b", "selector list"},
        {"#a\\:b", "escaped"},
        {"[href$='.pdf']", "'$='"},
        {"[lang|=en]", "'|='"},
        {"[name='x' i]", "case flags"},
        {"[name='x'", "not closed"},
        {"[name='x]", "not closed"},
        {"div >", "combinator at the end"},
        {"> div", "unexpected '>'"},
        {"#1abc", "unexpected '1'"},
        {".", "a name is missing"},
        {"div#", "a name is missing"},
        {"a[href=\"x\\\"y\"]", "escaped"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.css);
        const CssConversion out = cssToXPath(c.css);
        // The streamed *out is only evaluated when the assertion fails, that is, when a conversion
        // was returned.
        ASSERT_FALSE(out) << *out;
        EXPECT_NE(out.message().find(c.reasonPart), std::string::npos) << out.message();
    }
}

// cssIdOnly yields the id only when the trimmed selector is a single "#name". A class, a tag, a
// descendant or an empty name gives nullopt.
TEST(CssToXPath, IdOnlySelectorIsAFindByID) {
    EXPECT_EQ(cssIdOnly("#sb_form_q"), "sb_form_q");
    EXPECT_EQ(cssIdOnly(" #a-b "), "a-b");
    EXPECT_EQ(cssIdOnly("#a.b"), std::nullopt);
    EXPECT_EQ(cssIdOnly("input#a"), std::nullopt);
    EXPECT_EQ(cssIdOnly("#a b"), std::nullopt);
    EXPECT_EQ(cssIdOnly("#"), std::nullopt);
}

// In the table, text with no apostrophe goes in single quotes, and text with an apostrophe but no
// double quote goes in double quotes. Text with both is split at each apostrophe into a concat.
// For example, "it's \"x\"" becomes 'it', then "'", then 's "x"'.
TEST(CssToXPath, LiteralsQuoteWhatTheTextHolds) {
    EXPECT_EQ(xpathLiteral("plain"), "'plain'");
    EXPECT_EQ(xpathLiteral("it's"), "\"it's\"");
    EXPECT_EQ(xpathLiteral("say \"hi\""), "'say \"hi\"'");
    EXPECT_EQ(xpathLiteral("it's \"x\""), "concat('it',\"'\",'s \"x\"')");
    EXPECT_EQ(xpathLiteral("'\""), "concat(\"'\",'\"')");
    EXPECT_EQ(xpathLiteral(""), "''");
}

} // namespace
} // namespace zelvane::script
