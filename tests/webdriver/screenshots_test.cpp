// Page and element screenshots through a fake driver, the picture conversions of the driver, and the
// page source written to a file.

#include "element_answers.h"
#include "support/plain_driver.h"
#include "support/temp_dir.h"
#include "test_png.h"
#include "webdriver/bitmap.h"
#include "webdriver/errors.h"
#include "webdriver/web_driver.h"
#include "webdriver/web_element.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

using namespace zelvane;
using namespace zelvane::webdriver;
using test::FakeWebDriver;
using test::hasPngSignature;
using test::makeGradientPngBase64;
using test::PlainDriver;
using test::readFileBytes;

namespace fs = std::filesystem;

namespace {

Rgb gradient(int x, int y) {
    return {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), static_cast<std::uint8_t>(x + y)};
}

// A driver answer whose value is the base64 PNG of a width x height gradient.
std::string pictureAnswer(int width, int height) {
    return R"({"value":")" + makeGradientPngBase64(width, height) + R"("})";
}

// A bitmap a failed operation must leave as it is.
Bitmap marker() {
    Bitmap bmp(1, 1);
    bmp.setPixel(0, 0, {1, 2, 3});
    return bmp;
}

using TempDir = test::TempDir;

struct Fixture {
    FakeWebDriver fake;
    PlainDriver driver;
    Fixture() { test::attach(driver, fake); }
    std::vector<std::string> sent() const {
        std::vector<std::string> lines;
        for (const auto& r : fake.requests())
            lines.push_back(r.method + " " + r.target);
        return lines;
    }
};

// Checks that bmp is the width x height cut at (x, y) from a srcWidth x srcHeight gradient: source
// pixels that exist give the gradient colour, all others black.
void expectGradientCut(const Bitmap& bmp, int x, int y, int width, int height, int srcWidth, int srcHeight) {
    ASSERT_EQ(bmp.width(), width);
    ASSERT_EQ(bmp.height(), height);
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
            const int sx = x + tx;
            const int sy = y + ty;
            const bool inside = sx >= 0 && sy >= 0 && sx < srcWidth && sy < srcHeight;
            EXPECT_EQ(bmp.pixel(tx, ty), inside ? gradient(sx, sy) : Rgb{}) << tx << "," << ty;
        }
}

} // namespace

TEST(PageScreenShot, DecodesTheViewportPicture) {
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot", pictureAnswer(3, 2));
    // Starting from the marker shows that the result replaces both the old size and the old pixels
    // of the bitmap.
    Bitmap bmp = marker();
    f.driver.ScreenShot(bmp);
    EXPECT_EQ(f.sent(), std::vector<std::string>{"GET /session/S1/screenshot"});
    expectGradientCut(bmp, 0, 0, 3, 2, 3, 2);
}

TEST(PageScreenShot, FileHoldsPngDataWhateverTheExtension) {
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot", pictureAnswer(4, 3));
    TempDir dir;
    const std::string name = dir.file("profile-1.bmp");
    // The file is written as PNG even with a .bmp name, in plain 8-bit RGB.
    f.driver.ScreenShot(name);
    const auto bytes = readFileBytes(name);
    ASSERT_TRUE(hasPngSignature(bytes));
    const auto png = test::readPng(bytes);
    EXPECT_EQ(png.width, 4);
    EXPECT_EQ(png.height, 3);
    EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    // Pixel (1, 1) of a 4-wide picture starts at byte 3 * (1 * 4 + 1) = 15.
    EXPECT_EQ(png.rgb[3 * 5], gradient(1, 1).r); // pixel (1, 1), red channel
    EXPECT_EQ(png.rgb[3 * 5 + 1], gradient(1, 1).g);
}

struct BadAnswer {
    const char* name;
    std::string answer;
    bool imageError; // otherwise an answer format error
};

class PageScreenShotFailure : public ::testing::TestWithParam<BadAnswer> {};

// Whatever goes wrong, the bitmap keeps the marker, and the file form throws a WebDriverError
// without creating the file.
TEST_P(PageScreenShotFailure, ThrowsAndLeavesBitmapAndFileAlone) {
    const BadAnswer& c = GetParam();
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot", c.answer);
    Bitmap bmp = marker();
    if (c.imageError)
        EXPECT_THROW(f.driver.ScreenShot(bmp), ImageError);
    else
        EXPECT_THROW(f.driver.ScreenShot(bmp), AnswerFormatError);
    EXPECT_EQ(bmp, marker());
    TempDir dir;
    EXPECT_THROW(f.driver.ScreenShot(dir.file("x.png")), WebDriverError);
    EXPECT_FALSE(fs::exists(dir.file("x.png")));
}

// An empty answer, one that is not JSON, or a driver error is an AnswerFormatError. An answer that
// parses but holds no usable picture (no value, an empty value, bad base64, or bytes that are not
// PNG) is an ImageError.
INSTANTIATE_TEST_SUITE_P(
    Answers, PageScreenShotFailure,
    ::testing::Values(
        BadAnswer{"NoAnswer", "", false}, BadAnswer{"NotJson", "<html>oops</html>", false},
        BadAnswer{"DriverError",
                  R"({"value":{"error":"no such window","message":"no such window: target window already closed"}})",
                  false},
        BadAnswer{"NoValue", R"({"status":0})", true}, BadAnswer{"EmptyValue", R"({"value":""})", true},
        BadAnswer{"NotBase64", R"({"value":"@@@@"})", true},
        BadAnswer{"NotPng", R"({"value":"aGVsbG8gd29ybGQ="})", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The driver's error message is carried in the exception text.
TEST(PageScreenShot, DriverErrorMessageIsInTheException) {
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot",
              R"({"value":{"error":"no such window","message":"no such window: target window already closed"}})", 404);
    Bitmap bmp;
    try {
        f.driver.ScreenShot(bmp);
        ADD_FAILURE() << "no exception";
    } catch (const AnswerFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("no such window: target window already closed"), std::string::npos);
    }
}

// The fractional rectangle is truncated: x 1.7, y 0.2, width 2.9 and height 2.5 become 1, 0, 2 and
// 2, cutting columns 1 and 2 of rows 0 and 1. The expected requests are the page screenshot
// followed by two rect requests.
TEST(ElementScreenShot, CutsTheW3CRectangleTruncatedOutOfThePage) {
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot", pictureAnswer(4, 4));
    f.fake.on("GET", "/session/S1/element/E1/rect", R"({"value":{"x":1.7,"y":0.2,"width":2.9,"height":2.5}})");
    f.driver.setW3C(true);
    const TWebElement e(&f.driver, "css selector", "#a", true, R"({"element-6066-11e4-a52e-4f735466cecf":"E1"})");
    Bitmap bmp;
    e.ScreenShot(bmp);
    EXPECT_EQ(f.sent(), (std::vector<std::string>{"GET /session/S1/screenshot", "GET /session/S1/element/E1/rect",
                                                  "GET /session/S1/element/E1/rect"}));
    expectGradientCut(bmp, 1, 0, 2, 2, 4, 4);
}

// Legacy asks location and size separately. At (2, -1) with size 4 x 3, row -1 and columns 4 and 5
// fall outside the 4 x 4 page and come out black.
TEST(ElementScreenShot, LegacyAsksPositionAndSizeAndBlackensWhatLiesOutside) {
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot", pictureAnswer(4, 4));
    f.fake.on("GET", "/session/S1/element/E1/location", R"({"status":0,"value":{"x":2,"y":-1}})");
    f.fake.on("GET", "/session/S1/element/E1/size", R"({"status":0,"value":{"width":4,"height":3}})");
    const TWebElement e(&f.driver, "id", "a", false, R"({"ELEMENT":"E1"})");
    TempDir dir;
    e.ScreenShot(dir.file("element.png"));
    EXPECT_EQ(f.sent(), (std::vector<std::string>{"GET /session/S1/screenshot", "GET /session/S1/element/E1/location",
                                                  "GET /session/S1/element/E1/size"}));
    Bitmap bmp;
    // Reads the written file back through Base64ToBmp by re-encoding its bytes as base64.
    TWebDriver::Base64ToBmp(base::base64Encode(readFileBytes(dir.file("element.png"))), bmp);
    expectGradientCut(bmp, 2, -1, 4, 3, 4, 4);
}

// A rect error after a good screenshot throws and leaves the bitmap as it was.
TEST(ElementScreenShot, FailedRectangleRequestThrows) {
    Fixture f;
    f.fake.on("GET", "/session/S1/screenshot", pictureAnswer(4, 4));
    f.fake.on("GET", "/session/S1/element/E1/rect",
              R"({"value":{"error":"stale element reference","message":"stale"}})", 404);
    const TWebElement e(&f.driver, "css selector", "#a", true, R"({"k":"E1"})");
    Bitmap bmp = marker();
    EXPECT_THROW(e.ScreenShot(bmp), AnswerFormatError);
    EXPECT_EQ(bmp, marker());
}

// ScreenShot2 asks for the element's own screenshot and uses it uncut, at the same address in both
// dialects.
TEST(ElementScreenShot, DriverOwnElementScreenshot) {
    Fixture f;
    f.fake.on("GET", "/session/S1/element/E1/screenshot", pictureAnswer(2, 3));
    for (bool w3c : {true, false}) {
        SCOPED_TRACE(w3c);
        f.fake.clearRequests();
        const TWebElement e(&f.driver, "xpath", "//a", w3c, w3c ? R"({"k":"E1"})" : R"({"ELEMENT":"E1"})");
        Bitmap bmp;
        e.ScreenShot2(bmp);
        EXPECT_EQ(f.sent(), std::vector<std::string>{"GET /session/S1/element/E1/screenshot"});
        expectGradientCut(bmp, 0, 0, 2, 3, 2, 3);
    }
}

// Without a driver all three forms do nothing: no request, bitmap untouched, no file.
TEST(ElementScreenShot, HandleWithoutDriverDoesNothing) {
    Fixture f;
    TWebElement none;
    none.ElementData = R"({"k":"E1"})";
    Bitmap bmp = marker();
    TempDir dir;
    none.ScreenShot(bmp);
    none.ScreenShot2(bmp);
    none.ScreenShot(dir.file("none.png"));
    EXPECT_EQ(bmp, marker());
    EXPECT_FALSE(fs::exists(dir.file("none.png")));
    EXPECT_TRUE(f.sent().empty());
}

TEST(PictureConversions, Base64CutAndPngFile) {
    Bitmap whole;
    TWebDriver::Base64ToBmp(makeGradientPngBase64(3, 2), whole);
    expectGradientCut(whole, 0, 0, 3, 2, 3, 2);

    Bitmap cut;
    TWebDriver::CutImage(makeGradientPngBase64(4, 4), 1, 0, 2, 2, cut);
    expectGradientCut(cut, 1, 0, 2, 2, 4, 4);
    // From (3, 3) a 3 x 2 cut has only its top-left pixel inside the picture; the rest is black.
    TWebDriver::CutImage(makeGradientPngBase64(4, 4), 3, 3, 3, 2, cut);
    expectGradientCut(cut, 3, 3, 3, 2, 4, 4);

    Bitmap kept = marker();
    // A decoding failure or a negative width leaves the target bitmap as it was.
    EXPECT_THROW(TWebDriver::CutImage("not base64!", 0, 0, 1, 1, kept), ImageError);
    EXPECT_THROW(TWebDriver::CutImage(makeGradientPngBase64(4, 4), 0, 0, -1, 1, kept), ImageError);
    EXPECT_EQ(kept, marker());

    TempDir dir;
    // The .bmp name still receives PNG data, which decodes back to the same bitmap.
    TWebDriver::BmpToPng(whole, dir.file("round.bmp"));
    Bitmap back;
    TWebDriver::Base64ToBmp(base::base64Encode(readFileBytes(dir.file("round.bmp"))), back);
    EXPECT_EQ(back, whole);
    EXPECT_THROW(TWebDriver::BmpToPng(whole, dir.file("missing/round.png")), FileError);
    // An empty bitmap fails before any file is created.
    EXPECT_THROW(TWebDriver::BmpToPng(Bitmap(), dir.file("empty.png")), ImageError);
    EXPECT_FALSE(fs::exists(dir.file("empty.png")));
}

// Every line break, whether \n, \r\n or a lone \r, becomes \r\n, and a last line without one gets
// one. An empty page gives an empty file, and UTF-8 text passes unchanged.
TEST(SaveCurDocToFile, WritesEveryLineWithCrLf) {
    const struct {
        const char* source;
        const char* file;
    } cases[] = {
        {"<html>\n<body>\r\nx\r</body></html>", "<html>\r\n<body>\r\nx\r\n</body></html>\r\n"},
        {"a\n", "a\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87\r\n"},
        {"", ""},
    };
    Fixture f;
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // nlohmann::json escapes the source, so the control characters arrive intact in the
        // answer.
        f.fake.on("GET", "/session/S1/source", nlohmann::json{{"value", c.source}}.dump());
        f.driver.SaveCurDocToFile(dir.file("page.html"));
        const auto bytes = readFileBytes(dir.file("page.html"));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.file);
    }
    // A missing folder is a FileError.
    EXPECT_THROW(f.driver.SaveCurDocToFile(dir.file("missing/page.html")), FileError);
}
