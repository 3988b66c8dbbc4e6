/*
 * Converts between PNG bytes, Base64 text and Bitmap, and writes bytes to files, reporting
 * failures as ImageError or FileError. decodePng passes the codec a callback that receives the
 * image size, allocates the bitmap there, and returns the pixel buffer the codec fills.
 * decodeBase64Png decodes the text first and then goes through decodePng. encodePng runs the other
 * way, and writeBinaryFile stores its bytes.
 */
#include "webdriver/detail/png_image.h"

#include "platform/atomic_file.h"
#include "base/base64.h"
#include "platform/png_codec.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace zelvane::webdriver::detail {

namespace {

// Produces, for example, "damaged PNG image: " followed by the codec's detail, or just the bare
// label when the detail is empty.
std::string pngMessage(const platform::PngResult& result, const char* what) {
    std::string text = what;
    if (!result.detail.empty()) {
        text += ": ";
        text += result.detail;
    }
    return text;
}

} // namespace

Bitmap decodePng(const std::uint8_t* data, size_t size) {
    if (data == nullptr || size == 0)
        throw ImageError("not a PNG image: no data");
    Bitmap bmp;
    const platform::PngResult read =
        platform::decodePngRgb(data, size, [&bmp](std::uint32_t width, std::uint32_t height) {
            // Capping each side at 2^31-1 makes the int casts below lossless. The product is taken
            // in 64 bits, so 70000x70000 (4.9e9) is compared against kMaxPixels without wrapping.
            if (width > 0x7fffffffU || height > 0x7fffffffU ||
                static_cast<unsigned long long>(width) * height > static_cast<unsigned long long>(Bitmap::kMaxPixels))
                throw ImageError("PNG image too large: " + std::to_string(width) + "x" + std::to_string(height));
            bmp = Bitmap(static_cast<int>(width), static_cast<int>(height));
            // The codec writes the RGB pixels straight into this bitmap's byte buffer.
            return bmp.bytes().data();
        });
    if (!read.ok())
        throw ImageError(pngMessage(read, read.failure == platform::PngFailure::NotPng ? "not a PNG image"
                                                                                       : "damaged PNG image"));
    return bmp;
}

Bitmap decodeBase64Png(std::string_view pic) {
    const auto bytes = base::base64Decode(pic);
    if (!bytes)
        throw ImageError("not a PNG image: invalid Base64 text");
    return decodePng(*bytes);
}

std::vector<std::uint8_t> encodePng(const Bitmap& bmp) {
    // An empty bitmap is rejected before the codec is called.
    if (bmp.empty())
        throw ImageError("cannot write an empty picture as PNG");
    std::vector<std::uint8_t> out;
    const platform::PngResult written = platform::encodePngRgb(
        bmp.bytes().data(), static_cast<std::uint32_t>(bmp.width()), static_cast<std::uint32_t>(bmp.height()), out);
    if (!written.ok())
        throw ImageError(pngMessage(written, "cannot encode PNG image"));
    return out;
}

void writeBinaryFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    // Through a temporary file and a rename: a failed write never leaves a torn file under the name.
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const auto written = platform::writeFileAtomically(platform::pathFromUtf8(fileName), data);
        !written)
        throw FileError("cannot write file " + fileName + ": " + written.message());
}

} // namespace zelvane::webdriver::detail
