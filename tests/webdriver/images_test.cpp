// Pictures behind the screenshots: PNG decoding and encoding, cutting a rectangle.

#include "support/temp_dir.h"
#include "webdriver/bitmap.h"
#include "webdriver/detail/png_image.h"
#include "webdriver/errors.h"
#include "webdriver/test_png.h"
#include "webdriver/web_driver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace zelvane::webdriver;
using namespace zelvane::webdriver::detail;
using zelvane::test::hasPngSignature;
using zelvane::test::makeGradientPng;
using zelvane::test::makePng;
using zelvane::test::readFileBytes;
using zelvane::test::readPng;

namespace {

// The raw bytes of a string, for feeding non-PNG text to the decoder.
std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// The colour makeGradientPng is expected to give pixel (x, y). At the largest size used here, 16 x
// 16, the channels stay within a byte (at most 150 and 30).
Rgb gradient(int x, int y) {
    return {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), static_cast<std::uint8_t>(x + y)};
}

} // namespace

TEST(PngImage, DecodesAPngMadeByLibpngPixelForPixel) {
    const Bitmap bmp = decodePng(makeGradientPng(3, 2));
    ASSERT_EQ(bmp.width(), 3);
    ASSERT_EQ(bmp.height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bmp.pixel(x, y), gradient(x, y)) << x << "," << y;
}

TEST(PngImage, ComposesTransparencyOntoWhiteAndReadsGrey) {
    // One opaque red pixel, one fully transparent one.
    const Bitmap rgba = decodePng(makePng(2, 1, 4, {255, 0, 0, 255, 0, 0, 255, 0}));
    EXPECT_EQ(rgba.pixel(0, 0), (Rgb{255, 0, 0}));
    // A fully transparent pixel composed over white comes out white, whatever colour it holds.
    EXPECT_EQ(rgba.pixel(1, 0), (Rgb{255, 255, 255}));
    // A single grey channel is copied into all three channels.
    const Bitmap grey = decodePng(makePng(2, 1, 1, {0, 200}));
    EXPECT_EQ(grey.pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(grey.pixel(1, 0), (Rgb{200, 200, 200}));
}

TEST(PngImage, RejectsDataThatIsNoPng) {
    auto png = makeGradientPng(8, 8);
    // Only the first half of a valid file.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<std::uint8_t> damaged = png;
    // Flipping bytes from 40 up to the last 12 leaves the signature, the header chunk and the
    // closing 12 bytes untouched, so the damage lies in the image data.
    for (size_t i = 40; i < damaged.size() - 12; ++i)
        damaged[i] ^= 0x5a;
    for (const auto& bytes : {std::vector<std::uint8_t>{}, bytesOf("<html>not a picture</html>"), truncated, damaged}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_THROW(decodePng(bytes), ImageError);
    }
    // '*' is not a base64 character, and an empty string gives no bytes; both must be reported as
    // ImageError.
    EXPECT_THROW(decodeBase64Png("iVBORw0KGgo*"), ImageError);
    EXPECT_THROW(decodeBase64Png(""), ImageError);
}

TEST(PngImage, DamagedBytesGiveAPictureOrAnImageErrorNeverACrash) {
    const auto png = makeGradientPng(16, 16);
    // The fixed seed 11 makes every run try the same 300 damaged copies.
    std::mt19937 random(11);
    int rejected = 0;
    for (int round = 0; round < 300; ++round) {
        auto bytes = png;
        // Three random bytes are overwritten per round, so some copies may still decode.
        for (int k = 0; k < 3; ++k)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        try {
            const Bitmap bmp = decodePng(bytes);
            // A copy that does decode must still be consistent: exactly three bytes per pixel.
            EXPECT_EQ(bmp.width() * bmp.height() * 3, static_cast<int>(bmp.bytes().size()));
        } catch (const ImageError&) {
            ++rejected;
        }
    }
    // At least one of the 300 copies must be rejected, so damage is actually detected.
    EXPECT_GT(rejected, 0);
}

TEST(PngImage, EncodesRgbEightBitsWithoutAlphaAndRoundTrips) {
    Bitmap bmp(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bmp.setPixel(x, y, gradient(x, y));
    const auto png = encodePng(bmp);
    ASSERT_TRUE(hasPngSignature(png));
    const auto read = readPng(png);
    EXPECT_EQ(read.width, 5);
    EXPECT_EQ(read.height, 3);
    // The encoder writes plain 8-bit RGB, which readPng reports as PNG_FORMAT_RGB, and decoding
    // its output gives back an equal bitmap.
    EXPECT_EQ(read.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    EXPECT_EQ(read.rgb, bmp.bytes());
    EXPECT_EQ(decodePng(png), bmp);
}

// A bitmap without pixels cannot become a PNG, whether both sides are zero or only the width.
TEST(PngImage, EmptyBitmapCannotBeEncoded) {
    EXPECT_THROW(encodePng(Bitmap()), ImageError);
    EXPECT_THROW(encodePng(Bitmap(0, 4)), ImageError);
}

TEST(Bitmap, RejectsImpossibleSizesAndPixelsOutside) {
    EXPECT_THROW(Bitmap(-1, 2), ImageError);
    // 1 << 20 squared is 2^40 pixels, refused at construction.
    EXPECT_THROW(Bitmap(1 << 20, 1 << 20), ImageError);
    Bitmap bmp(2, 2);
    // A new bitmap starts black.
    EXPECT_EQ(bmp.pixel(1, 1), (Rgb{0, 0, 0}));
    EXPECT_THROW(bmp.pixel(2, 0), ImageError);
    EXPECT_THROW(bmp.setPixel(0, -1, {}), ImageError);
}

TEST(PngImage, AHugePictureIsRefusedFromItsHeaderBeforeAnyAllocation) {
    // 16384 x 16384 would be 800 MB of RGB from a PNG of some 40 KB.
    const auto huge = zelvane::test::makeBlackBitPng(16384, 16384);
    // The whole picture compresses to under 200 KB, so the refusal has to come from the header
    // size, not from the length of the data.
    ASSERT_LT(huge.size(), 200u * 1024);
    // 8192 x 8193 = 67,117,056 pixels is refused by both the decoder and Bitmap, so the limit lies
    // below that.
    const auto overByARow = zelvane::test::makeBlackBitPng(8192, 8193);
    for (const auto* png : {&huge, &overByARow}) {
        try {
            decodePng(*png);
            ADD_FAILURE() << "decoded";
        } catch (const ImageError& e) {
            // rfind at position 0 checks that the message begins with "PNG image too large".
            EXPECT_EQ(std::string(e.what()).rfind("PNG image too large", 0), 0u) << e.what();
        }
        Bitmap cut;
        // CutImage decodes the picture first, so it meets the same refusal.
        EXPECT_THROW(TWebDriver::CutImage(zelvane::base::base64Encode(png->data(), png->size()), 0, 0, 10, 10, cut),
                     ImageError);
    }
    EXPECT_THROW(Bitmap(8192, 8193), ImageError);
    EXPECT_THROW(Bitmap(16384, 16384), ImageError);
}

// Rectangles cut from the 4 x 4 gradient: where each target pixel comes from, or black when outside.
struct CutCase {
    const char* name;
    int x, y, width, height;
};

class CutRect : public ::testing::TestWithParam<CutCase> {};

// Each target pixel comes from offset plus target position: inside the 4 x 4 picture it must be
// the gradient colour, otherwise black. For OverRightBottom (3, 2, 3, 4) only column 0 of rows 0
// and 1 lands inside, at (3, 2) and (3, 3).
TEST_P(CutRect, CopiesThePictureAndBlackensTheRest) {
    const CutCase c = GetParam();
    const Bitmap src = decodePng(makeGradientPng(4, 4));
    const Bitmap cut = cutRect(src, c.x, c.y, c.width, c.height);
    ASSERT_EQ(cut.width(), c.width);
    ASSERT_EQ(cut.height(), c.height);
    for (int ty = 0; ty < c.height; ++ty)
        for (int tx = 0; tx < c.width; ++tx) {
            const int sx = c.x + tx;
            const int sy = c.y + ty;
            const bool inside = sx >= 0 && sy >= 0 && sx < 4 && sy < 4;
            EXPECT_EQ(cut.pixel(tx, ty), inside ? gradient(sx, sy) : Rgb{}) << tx << "," << ty;
        }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CutRect,
                         ::testing::Values(CutCase{"ColumnsOneTwoOfRowsZeroOne", 1, 0, 2, 2},
                                           CutCase{"Whole", 0, 0, 4, 4}, CutCase{"OverRightBottom", 3, 2, 3, 4},
                                           CutCase{"OverLeftTop", -2, -1, 3, 3},
                                           CutCase{"EntirelyOutside", 10, 10, 2, 2},
                                           CutCase{"LargerAllRound", -1, -1, 6, 6}, CutCase{"Empty", 1, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutRectLimits, NegativeSizeThrowsAndFarOffsetsStayBlack) {
    const Bitmap src = decodePng(makeGradientPng(4, 4));
    EXPECT_THROW(cutRect(src, 0, 0, -1, 2), ImageError);
    // 2147483600 + 2 stays below INT_MAX, and both offsets lie far from the picture, so the cut
    // must equal a fresh black 3 x 3 bitmap.
    const Bitmap far = cutRect(src, 2147483600, -2147483600, 3, 3);
    EXPECT_EQ(far, Bitmap(3, 3));
}

TEST(BinaryFile, WritesPngDataWhateverTheExtensionAndReportsFailures) {
    zelvane::test::TempDir dir;
    const auto name = dir.file("shot.bmp");
    // The data written is PNG despite the .bmp name.
    writeBinaryFile(name, encodePng(Bitmap(2, 2)));
    EXPECT_TRUE(hasPngSignature(readFileBytes(name)));
    // Replacing an existing, longer file leaves none of its old bytes.
    writeBinaryFile(name, {1, 2, 3});
    EXPECT_EQ(readFileBytes(name), (std::vector<std::uint8_t>{1, 2, 3}));
    const auto missingFolder = dir.file("no-such-folder/x.png");
    EXPECT_THROW(writeBinaryFile(missingFolder, {1}), FileError);
    // The failed write must not create the file.
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
}

// In a child process: a file size limit makes the write of a larger picture fail part way. Exits 0
// when the write failed and left the old file whole and no temporary file behind.
namespace {

[[noreturn]] void writePastTheSizeLimit(const zelvane::test::TempDir& dir, const std::string& name) {
    // Ignoring SIGXFSZ makes a write beyond the 16-byte limit fail with an error instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 16;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool threw = false;
    try {
        writeBinaryFile(name, std::vector<std::uint8_t>(100, 7));
    } catch (const FileError&) {
        threw = true;
    }
    const bool whole = readFileBytes(name) == std::vector<std::uint8_t>{1, 2, 3};
    // Exactly one directory entry must remain, so no temporary file may be left beside the old
    // one.
    const bool alone = std::distance(std::filesystem::directory_iterator(dir.path()), {}) == 1;
    // _Exit ends the child at once, without static destructors or atexit handlers, and its exit
    // code reports the verdict to EXPECT_EXIT.
    std::_Exit(threw && whole && alone ? 0 : 1);
}

} // namespace

TEST(BinaryFile, AFailedWriteLeavesTheOldFileWhole) {
    zelvane::test::TempDir dir;
    const auto name = dir.file("shot.png");
    writeBinaryFile(name, {1, 2, 3});
    // EXPECT_EXIT runs the function in a child process, so the size limit and the ignored signal
    // never reach the test runner.
    EXPECT_EXIT(writePastTheSizeLimit(dir, name), ::testing::ExitedWithCode(0), "");
}
