// Reading an element handle: its id and the path of its commands.

#include "webdriver/web_element.h"

#include "base/url_text.h"
#include "webdriver/detail/json_answer.h"

namespace zelvane::webdriver {

using detail::Json;

std::string TWebElement::ElementID() const {
    if (ElementData.empty())
        return {};
    const Json reference = detail::readObject(ElementData);
    if (!W3C) {
        auto it = reference.find("ELEMENT");
        return it == reference.end() ? std::string() : detail::valueText(*it);
    }
    // A W3C reference has one member, named by the protocol's element key; its value is the id.
    if (reference.empty())
        return {};
    return detail::valueText(reference.begin().value());
}

std::string TWebElement::ElementPath(const std::string& suffix) const {
    return "/element/" + base::percentEncode(ElementID()) + suffix;
}

} // namespace zelvane::webdriver
