/*
 * Turns locators, each a kind and a value, into one find step of the action list. readLocator
 * splits a known prefix off a locator text. findStep maps each kind to a find by ID, XPath or link
 * text, or to notices saying why no step exists. bestFindStep tries every locator of an element
 * and keeps the step whose kind ranks best in a preference list. It hands back the collected
 * refusals only when no locator gave a step.
 */
#include "script/detail/find_step.h"

#include "script/css_xpath.h"

#include <climits>

namespace zelvane::script::detail {

// The first prefix in the span that matches wins, so a prefix that starts another one must be
// listed after it. A text that matches no prefix keeps its whole value and gets the `otherwise`
// kind. For example, a prefix "id=" with kind Id turns "id=main" into {Id, "main"}.
Locator readLocator(std::string_view text, std::span<const LocatorPrefix> prefixes, LocatorKind otherwise) {
    for (const LocatorPrefix& p : prefixes)
        if (text.starts_with(p.prefix))
            return {p.kind, std::string(text.substr(p.prefix.size()))};
    return {otherwise, std::string(text)};
}

FindAttempt findStep(const Locator& locator, bool onLink) {
    using enum ActionType;
    // Builds a successful attempt: a step, no notices, and the kind the step was made of. That
    // kind can differ from the locator's kind, as the Text and Css cases below show, and it is
    // what bestFindStep ranks.
    auto made = [](ActionType type, std::string content, LocatorKind kind) {
        return FindAttempt{Step{type, std::move(content)}, {}, kind};
    };
    switch (locator.kind) {
    case LocatorKind::Id:
        return made(atFindElementByID, locator.value, LocatorKind::Id);
    case LocatorKind::XPath:
        return made(atFindElementByXPath, locator.value, LocatorKind::XPath);
    case LocatorKind::LinkText:
        return made(atFindElementByLinkText, locator.value, LocatorKind::LinkText);
    case LocatorKind::Text:
        // On a link, a text locator becomes a link-text find and is ranked as LinkText.
        if (onLink)
            return made(atFindElementByLinkText, locator.value, LocatorKind::LinkText);
        // An element whose own text is the text: close to what the Recorder matched, but not the same.
        return made(atFindElementByXPath, "//*[text()[normalize-space()=" + xpathLiteral(locator.value) + "]]",
                    LocatorKind::Text);
    // Partial link text has no step of its own, so it becomes an XPath over anchors whose
    // normalised text contains the value. xpathLiteral quotes the value so that it works inside
    // the expression.
    case LocatorKind::PartialLinkText:
        return made(atFindElementByXPath, "//a[contains(normalize-space(.)," + xpathLiteral(locator.value) + ")]",
                    LocatorKind::PartialLinkText);
    case LocatorKind::Name:
        return made(atFindElementByXPath, "//*[@name=" + xpathLiteral(locator.value) + "]", LocatorKind::Name);
    case LocatorKind::Css: {
        // When cssIdOnly gives an id, the step finds by ID and is ranked as Id, not as Css.
        if (auto id = cssIdOnly(locator.value))
            return made(atFindElementByID, *id, LocatorKind::Id);
        CssConversion converted = cssToXPath(locator.value);
        // A failed conversion gives no step and one CssNotConverted notice carrying the selector
        // and the converter's reason.
        if (!converted)
            return {{}, {{NoticeId::CssNotConverted, {locator.value, converted.error()}}}};
        return made(atFindElementByXPath, *converted, LocatorKind::Css);
    }
    case LocatorKind::Aria:
        return {{}, {{NoticeId::AriaNoFind}}};
    case LocatorKind::Pierce:
        return {{}, {{NoticeId::PierceNoFind}}};
    // Unknown leaves the switch and reaches the UnknownLocator notice below, as does any value
    // outside the listed kinds.
    case LocatorKind::Unknown:
        break;
    }
    return {{}, {{NoticeId::UnknownLocator, {locator.value}}}};
}

namespace {

// A lower rank is better. With an empty preference every kind ranks 0, so the first locator that
// gives a step wins. A kind missing from a non-empty preference gets INT_MAX and loses to every
// listed kind.
int rankOf(LocatorKind kind, std::span<const LocatorRank> preference) {
    if (preference.empty())
        return 0;
    for (const LocatorRank& entry : preference)
        if (entry.kind == kind)
            return entry.rank;
    return INT_MAX;
}

} // namespace

FindAttempt bestFindStep(std::span<const Locator> locators, bool onLink, std::span<const LocatorRank> preference) {
    FindAttempt best;
    int bestRank = INT_MAX;
    std::vector<Notice> refused;
    std::string reasons; // the same in English: a reason already said, even within another, is not said again
    for (const Locator& locator : locators) {
        FindAttempt attempt = findStep(locator, onLink);
        if (attempt.step) {
            const int rank = rankOf(attempt.madeOf, preference);
            // The first successful attempt is always taken, even at rank INT_MAX. After that only
            // a strictly lower rank replaces it, so on a tie the earlier locator stays. For
            // example, with preference {Id 1, Css 2} and locators css then id, the css step is
            // taken at rank 2 and the id step replaces it at rank 1.
            if (!best.step || rank < bestRank) {
                bestRank = rank;
                best = std::move(attempt);
            }
        } else if (const std::string said = joinNotices(attempt.refused, Language::English);
                   reasons.find(said) == std::string::npos) {
            reasons += (reasons.empty() ? "" : "; ") + said;
            for (Notice& why : attempt.refused)
                refused.push_back(std::move(why));
        }
    }
    // Refusals are returned only when no locator gave a step; a successful attempt carries none.
    if (!best.step)
        best.refused = std::move(refused);
    return best;
}

} // namespace zelvane::script::detail
