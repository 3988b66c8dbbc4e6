// Screenshots of the page and of single elements, the picture conversions behind them, and the page
// source written to a file.

#include "webdriver/bitmap.h"
#include "webdriver/detail/json_answer.h"
#include "webdriver/detail/png_image.h"
#include "webdriver/web_driver.h"
#include "webdriver/web_element.h"

#include <cmath>
#include <limits>

namespace zelvane::webdriver {

using detail::Json;

namespace {

// The Base64 picture of a screenshot answer. An error answer carries an object in "value": the
// driver's message then becomes the error text.
std::string screenshotPicture(const std::string& answer) {
    const Json object = detail::readObject(answer);
    auto value = object.find("value");
    if (value == object.end())
        throw ImageError("screenshot answer without a picture");
    if (!value->is_string()) {
        std::string text = "screenshot answer is not a picture";
        if (value->is_object())
            if (auto message = value->find("message"); message != value->end())
                text += ": " + detail::valueText(*message);
        throw AnswerFormatError(text);
    }
    return value->get<std::string>();
}

// A member of a position or size answer as whole pixels, cut toward zero; missing or not a number: 0.
int wholePixels(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return 0;
    const double v = std::trunc(it->get<double>());
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Splits at CR LF, CR or LF; a final line break ends the last line instead of starting an empty one.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

void TWebDriver::ScreenShot(Bitmap& bmp) {
    const std::string answer = ExecuteCommand(cGet, SessionUrl("/screenshot"));
    const std::string picture = screenshotPicture(answer);
    if (!HasError())
        Base64ToBmp(picture, bmp);
}

void TWebDriver::ScreenShot(const std::string& FileName) {
    Bitmap bmp;
    ScreenShot(bmp);
    BmpToPng(bmp, FileName);
}

void TWebDriver::CutImage(const std::string& Pic, int X, int Y, int Width, int Height, Bitmap& bmp) {
    bmp = cutRect(detail::decodeBase64Png(Pic), X, Y, Width, Height);
}

void TWebDriver::Base64ToBmp(const std::string& Pic, Bitmap& bmp) {
    bmp = detail::decodeBase64Png(Pic);
}

void TWebDriver::BmpToPng(const Bitmap& bmp, const std::string& FileName) {
    detail::writeBinaryFile(FileName, detail::encodePng(bmp));
}

void TWebDriver::SaveCurDocToFile(const std::string& FileName) {
    const std::string source = GetDocument();
    std::string text;
    text.reserve(source.size() + source.size() / 16);
    for (std::string_view line : splitLines(source)) {
        text += line;
        text += "\r\n";
    }
    detail::writeBinaryFile(FileName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TWebElement::ScreenShot(Bitmap& bmp) const {
    if (FWebDriver == nullptr)
        return;
    TWebDriver& driver = *FWebDriver;
    const std::string answer = driver.ExecuteCommand(cGet, driver.SessionUrl("/screenshot"));
    const std::string picture = screenshotPicture(answer);
    if (driver.HasError())
        return;
    // The element's page coordinates are used as offsets into the viewport picture as they are.
    const Json location = detail::readObject(Location());
    const Json size = detail::readObject(Size());
    TWebDriver::CutImage(picture, wholePixels(location, "x"), wholePixels(location, "y"), wholePixels(size, "width"),
                         wholePixels(size, "height"), bmp);
}

void TWebElement::ScreenShot(const std::string& FileName) const {
    if (FWebDriver == nullptr)
        return;
    Bitmap bmp;
    ScreenShot(bmp);
    TWebDriver::BmpToPng(bmp, FileName);
}

void TWebElement::ScreenShot2(Bitmap& bmp) const {
    if (FWebDriver == nullptr)
        return;
    const std::string picture =
        screenshotPicture(FWebDriver->ExecuteCommand(cGet, FWebDriver->SessionUrl(ElementPath("/screenshot"))));
    if (!FWebDriver->HasError())
        TWebDriver::Base64ToBmp(picture, bmp);
}

} // namespace zelvane::webdriver
