#pragma once
// Internal to the WebDriver client: PNG coding for screenshots through the system's coder
// (platform/png_codec.h). Decoding accepts any PNG the coder reads (palette, grey, 16 bits, alpha,
// interlaced) and gives an RGB bitmap; transparency is composed onto white. Encoding writes a truecolour
// RGB PNG, 8 bits a channel, without transparency.
// Failures throw ImageError (bad data, an empty bitmap) or FileError (a file that cannot be written),
// both WebDriverError and so std::runtime_error; the target bitmap or file is left alone then. Any thread.

#include "webdriver/bitmap.h"
#include "webdriver/errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::webdriver::detail {

Bitmap decodePng(const std::uint8_t* data, size_t size);
inline Bitmap decodePng(const std::vector<std::uint8_t>& bytes) {
    return decodePng(bytes.data(), bytes.size());
}

// The picture of a PNG given as Base64 text (a driver's screenshot answer).
Bitmap decodeBase64Png(std::string_view pic);

std::vector<std::uint8_t> encodePng(const Bitmap& bmp);

// Writes bytes to fileName, creating or replacing it as a whole (the old content stays on failure).
void writeBinaryFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

} // namespace zelvane::webdriver::detail
