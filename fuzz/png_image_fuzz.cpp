// A driver's screenshot answer: Base64 text decoded (and re-encoded: the round trip must hold), PNG
// bytes decoded, and an element's picture cut out of the page picture with geometry from the input.

#include "fuzz_support.h"

#include "base/base64.h"
#include "webdriver/bitmap.h"
#include "webdriver/detail/png_image.h"
#include "webdriver/web_driver.h"

using namespace zelvane;
using namespace zelvane::webdriver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t mode = fuzz::take<std::uint8_t>(data, size);
    if (mode % 2 == 0) {
        // The input as Base64 text.
        const std::string_view text = fuzz::asText(data, size);
        if (auto bytes = base::base64Decode(text)) {
            auto again = base::base64Decode(base::base64Encode(*bytes));
            if (!again || *again != *bytes)
                std::abort();
        }
        try {
            Bitmap bmp;
            TWebDriver::Base64ToBmp(std::string(text), bmp);
        } catch (const ImageError&) {
        }
        return 0;
    }
    // The geometry, then PNG bytes (sent as Base64, as a driver does).
    const int x = fuzz::take<std::int32_t>(data, size);
    const int y = fuzz::take<std::int32_t>(data, size);
    const int width = fuzz::take<std::int32_t>(data, size);
    const int height = fuzz::take<std::int32_t>(data, size);
    // Sizes within the limit but beyond a few million pixels are legitimately large allocations.
    const long long pixels = static_cast<long long>(width) * height;
    if (width > 0 && height > 0 && pixels > (1LL << 22) && pixels <= Bitmap::kMaxPixels)
        return 0;
    const std::string pic = base::base64Encode(data, size);
    try {
        Bitmap bmp;
        TWebDriver::CutImage(pic, x, y, width, height, bmp);
        if (bmp.width() != width || bmp.height() != height)
            std::abort();
    } catch (const ImageError&) {
    }
    return 0;
}
