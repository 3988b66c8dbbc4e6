#pragma once
// PNG helpers for tests, written straight against libpng so that they do not lean on the code under test.

#include "base/base64.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvane::test {

// A PNG of the given pixels (channels 3: RGB, 4: RGBA, 1: grey), rows top-down.
inline std::vector<std::uint8_t> makePng(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("test PNG: size");
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("test PNG: write");
    out.resize(size);
    return out;
}

// A black one-bit grey PNG of any size: a few kilobytes even for a picture of hundreds of megapixels.
inline std::vector<std::uint8_t> makeBlackBitPng(std::uint32_t width, std::uint32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint8_t> out;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("test PNG: bit write");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row((width + 7) / 8, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB PNG whose pixel (x, y) is (x * 10, y * 10, x + y) — every pixel tells where it came from.
inline std::vector<std::uint8_t> makeGradientPng(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(x * 10));
            pixels.push_back(static_cast<std::uint8_t>(y * 10));
            pixels.push_back(static_cast<std::uint8_t>(x + y));
        }
    return makePng(width, height, 3, pixels);
}

inline std::string makeGradientPngBase64(int width, int height) {
    return base::base64Encode(makeGradientPng(width, height));
}

struct ReadPng {
    int width = 0;
    int height = 0;
    png_uint_32 format = 0;        // the file's own format, as libpng reports it
    std::vector<std::uint8_t> rgb; // decoded to RGB 8 bits
};

// Reads a PNG with libpng; throws std::runtime_error when it is not one.
inline ReadPng readPng(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("test PNG read: ") + image.message);
    ReadPng out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.format = image.format;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("test PNG read: ") + image.message);
    return out;
}

inline std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool hasPngSignature(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

} // namespace zelvane::test
