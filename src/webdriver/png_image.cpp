#include "webdriver/detail/png_image.h"

#include "platform/atomic_file.h"
#include "platform/base64.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace zelvane::webdriver::detail {

namespace {

// Frees what libpng holds for an image on every path, exceptions included.
struct PngImageGuard {
    png_image image;
    PngImageGuard() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

std::string pngMessage(const png_image& image, const char* what) {
    std::string text = what;
    if (image.message[0] != '\0') {
        text += ": ";
        text += image.message;
    }
    return text;
}

} // namespace

Bitmap decodePng(const std::uint8_t* data, size_t size) {
    if (data == nullptr || size == 0)
        throw ImageError("not a PNG image: no data");
    PngImageGuard guard;
    if (!png_image_begin_read_from_memory(&guard.image, data, size))
        throw ImageError(pngMessage(guard.image, "not a PNG image"));
    guard.image.format = PNG_FORMAT_RGB;
    const auto width = guard.image.width;
    const auto height = guard.image.height;
    if (width > 0x7fffffffU || height > 0x7fffffffU ||
        static_cast<unsigned long long>(width) * height > static_cast<unsigned long long>(Bitmap::kMaxPixels))
        throw ImageError("PNG image too large: " + std::to_string(width) + "x" + std::to_string(height));
    Bitmap bmp(static_cast<int>(width), static_cast<int>(height));
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&guard.image, &white, bmp.bytes().data(), 0, nullptr))
        throw ImageError(pngMessage(guard.image, "damaged PNG image"));
    return bmp;
}

Bitmap decodeBase64Png(std::string_view pic) {
    const auto bytes = platform::base64Decode(pic);
    if (!bytes)
        throw ImageError("not a PNG image: invalid Base64 text");
    return decodePng(*bytes);
}

std::vector<std::uint8_t> encodePng(const Bitmap& bmp) {
    if (bmp.empty())
        throw ImageError("cannot write an empty picture as PNG");
    PngImageGuard guard;
    guard.image.width = static_cast<png_uint_32>(bmp.width());
    guard.image.height = static_cast<png_uint_32>(bmp.height());
    guard.image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(guard.image, size, 0, bmp.bytes().data(), 0, nullptr))
        throw ImageError(pngMessage(guard.image, "cannot encode PNG image"));
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&guard.image, out.data(), &size, 0, bmp.bytes().data(), 0, nullptr))
        throw ImageError(pngMessage(guard.image, "cannot encode PNG image"));
    out.resize(size);
    return out;
}

void writeBinaryFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    // Through a temporary file and a rename: a failed write never leaves a torn file under the name.
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const platform::Status written = platform::writeFileAtomically(fileName, data); !written)
        throw FileError("cannot write file " + fileName + ": " + written.message());
}

} // namespace zelvane::webdriver::detail
