#pragma once
// An in-memory picture for screenshots: RGB, 8 bits a channel, rows top-down, no padding. A new or
// resized bitmap is black. Plain value type; a bitmap is used by one thread at a time.
// Size limits and out-of-range coordinates throw ImageError (errors.h; a WebDriverError, so a
// std::runtime_error); reading and writing pixels inside the picture never fails.

#include "webdriver/errors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelvane::webdriver {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Bitmap {
public:
    // Largest picture we hold (width times height, 64 Mpixel, 192 MiB of RGB): well past any screen,
    // far below what would exhaust memory when a driver reports an absurd element size or a small PNG
    // declares a huge one. Checked before anything is allocated.
    static constexpr long long kMaxPixels = 1LL << 26;

    Bitmap() = default;
    Bitmap(int width, int height) { setSize(width, height); }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Resizes and blackens the whole picture. Throws ImageError for a negative or too large size.
    void setSize(int width, int height);

    Rgb pixel(int x, int y) const;          // throws ImageError outside the picture
    void setPixel(int x, int y, Rgb color); // throws ImageError outside the picture

    // Row-major RGB bytes, 3 * width a row.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    void check(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// The rectangle with left x, top y and the given size out of src, unscaled; the parts of it that lie
// outside src are black. Throws ImageError for a negative or too large size.
Bitmap cutRect(const Bitmap& src, int x, int y, int width, int height);

} // namespace zelvane::webdriver
