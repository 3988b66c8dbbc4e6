#pragma once
// Handles of located page elements. A TWebElement names one element of its driver's session and sends
// the element commands (attribute, property, clear, click, keys, position, size, screenshots) through
// that driver; TWebElements holds the answer of a multi-element search. Both are value types that refer
// to their TWebDriver without owning it: never use one after its driver is destroyed.
// Failures land in the driver's ErrorMessage / HasError; the driver's ProcResponse may throw, and the
// screenshot operations throw ImageError / FileError (std::runtime_error) as well as JSON read errors.
// Used on the thread that owns the driver.

#include <string>
#include <utility>

namespace zelvane::webdriver {

class TWebDriver;
class Bitmap;

class TWebElement {
public:
    TWebElement() = default;
    // An element of driver's session as a search (or the active-element command) produced it.
    TWebElement(TWebDriver* driver, std::string usingName, std::string keyName, bool w3c, std::string elementData)
        : W3C(w3c), ElementData(std::move(elementData)), FKeyName(std::move(keyName)), FUsingName(std::move(usingName)),
          FWebDriver(driver) {}

    std::string AttributeValue(const std::string& aName) const;
    std::string PropertyValue(const std::string& aName) const;
    // The element's visible text (the WebDriver "element text" command).
    std::string Text() const;
    void Clear() const;
    void Click() const;
    bool IsEmpty() const { return ElementData.empty(); }
    // The element's position as JSON text ("x", "y"; the W3C rectangle also carries the size).
    std::string Location() const;
    // The element cut out of the page screenshot at its rectangle, written as PNG data.
    void ScreenShot(const std::string& FileName) const;
    // The element cut out of the page screenshot at its rectangle.
    void ScreenShot(Bitmap& bmp) const;
    // The driver's own element screenshot.
    void ScreenShot2(Bitmap& bmp) const;
    // Types Key; each U+0013 in it (the runner's line break) arrives as the Enter key.
    void SendKey(const std::string& Key) const;
    void SendKey_PAGE_DOWN() const;
    void SendKey_END() const;

    // What the element was located with (after the W3C rewriting), and by whom.
    const std::string& KeyName() const { return FKeyName; }
    const std::string& UsingName() const { return FUsingName; }
    TWebDriver* WebDriver() const { return FWebDriver; }

    // Answer form of the driver when the element was located.
    bool W3C = false;
    // Compact JSON text of the element reference object; empty: no element.
    std::string ElementData;

private:
    friend class TWebDriver;

    // The element id read out of ElementData; empty when there is none.
    std::string ElementID() const;
    // The element's size as JSON text ("width", "height"; the W3C rectangle also carries the position).
    std::string Size() const;
    // "/element/", the percent-encoded id and suffix: the element's command within its session.
    std::string ElementPath(const std::string& suffix) const;
    void PostKeys(const std::string& body) const;
    void PostElementCommand(const char* suffix) const;

    std::string FKeyName;
    std::string FUsingName;
    TWebDriver* FWebDriver = nullptr;
};

// The answer of a multi-element search.
class TWebElements {
public:
    TWebElements() = default;
    TWebElements(TWebDriver* driver, std::string usingName, std::string keyName, bool w3c, std::string elementsData)
        : W3C(w3c), ElementsData(std::move(elementsData)), FKeyName(std::move(keyName)),
          FUsingName(std::move(usingName)), FWebDriver(driver) {}

    const std::string& KeyName() const { return FKeyName; }
    const std::string& UsingName() const { return FUsingName; }
    TWebDriver* WebDriver() const { return FWebDriver; }

    bool W3C = false;
    // Compact JSON text of the array of element reference objects; empty after a failed search.
    std::string ElementsData;

private:
    friend class TWebDriver;

    std::string FKeyName;
    std::string FUsingName;
    TWebDriver* FWebDriver = nullptr;
};

} // namespace zelvane::webdriver
