/*
 * Decodes and encodes PNG through libpng's simplified png_image interface. Each call fills one
 * guarded png_image, and every failure returns its category together with the message libpng left
 * in that image.
 */
#include "platform/png_codec.h"

#include <png.h>

#include <cstring>

namespace zelvane::platform {

namespace {

// Frees what libpng holds for an image on every path, exceptions included.
struct PngImageGuard {
    // The image is zeroed and given its version, as libpng requires before any begin-read or write
    // call.
    png_image image;
    PngImageGuard() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

PngResult failed(PngFailure failure, const png_image& image) {
    return PngResult{failure, image.message};
}

} // namespace

PngResult decodePngRgb(const std::uint8_t* data, std::size_t size, const PngPixelStore& store) {
    PngImageGuard guard;
    if (!png_image_begin_read_from_memory(&guard.image, data, size))
        return failed(PngFailure::NotPng, guard.image);
    guard.image.format = PNG_FORMAT_RGB;
    // The store is asked only after the header has given the size; if it throws, the guard still
    // frees the image.
    std::uint8_t* pixels = store(guard.image.width, guard.image.height);
    const png_color white{255, 255, 255};
    // Row stride 0 means rows packed at width × 3 bytes; alpha is composed onto the white
    // background.
    if (!png_image_finish_read(&guard.image, &white, pixels, 0, nullptr))
        return failed(PngFailure::Damaged, guard.image);
    return {};
}

PngResult encodePngRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                       std::vector<std::uint8_t>& out) {
    PngImageGuard guard;
    guard.image.width = width;
    guard.image.height = height;
    guard.image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first pass only sizes the output. The buffer is made that large, written, then cut to
    // the byte count libpng reports.
    if (!png_image_write_get_memory_size(guard.image, size, 0, rgb, 0, nullptr))
        return failed(PngFailure::Encode, guard.image);
    out.resize(size);
    if (!png_image_write_to_memory(&guard.image, out.data(), &size, 0, rgb, 0, nullptr))
        return failed(PngFailure::Encode, guard.image);
    out.resize(size);
    return {};
}

} // namespace zelvane::platform
