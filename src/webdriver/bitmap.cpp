/*
 * Implements the bitmap's sizing and pixel access, and cutRect. setSize checks the size before
 * allocating and swaps in a fresh zeroed buffer. pixel and setPixel share check and the same
 * index, (y * width + x) * 3. cutRect starts from a black bitmap of the requested size and copies
 * the overlap with the source into it, row by row.
 */
#include "webdriver/bitmap.h"

#include <algorithm>

namespace zelvane::webdriver {

void Bitmap::setSize(int width, int height) {
    if (width < 0 || height < 0)
        throw ImageError("invalid bitmap size " + std::to_string(width) + "x" + std::to_string(height));
    // Multiplying in 64 bits keeps a size such as 70000 x 70000 (4.9e9 pixels) from wrapping int
    // before the compare. A zero width or height passes and gives an empty buffer.
    if (static_cast<long long>(width) * height > kMaxPixels)
        throw ImageError("bitmap too large: " + std::to_string(width) + "x" + std::to_string(height));
    std::vector<std::uint8_t> fresh(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    // The buffer is built before any member changes, so a throw while allocating leaves the old
    // picture whole.
    bytes_.swap(fresh);
    width_ = width;
    height_ = height;
}

void Bitmap::check(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw ImageError("pixel out of range: " + std::to_string(x) + "," + std::to_string(y));
}

Rgb Bitmap::pixel(int x, int y) const {
    check(x, y);
    // Example: in a bitmap 4 pixels wide, pixel (1,2) starts at byte (2*4+1)*3 = 27.
    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
    return {bytes_[at], bytes_[at + 1], bytes_[at + 2]};
}

void Bitmap::setPixel(int x, int y, Rgb color) {
    check(x, y);
    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
    bytes_[at] = color.r;
    bytes_[at + 1] = color.g;
    bytes_[at + 2] = color.b;
}

Bitmap cutRect(const Bitmap& src, int x, int y, int width, int height) {
    Bitmap out(width, height);
    // The overlap of the requested rectangle with the source, in source coordinates (64 bits: x + width
    // may pass the int range).
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, src.width());
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, src.height());
    if (left >= right || top >= bottom)
        return out;
    const size_t rowBytes = static_cast<size_t>(right - left) * 3;
    for (long long sy = top; sy < bottom; ++sy) {
        const auto* from = src.bytes().data() + (static_cast<size_t>(sy) * src.width() + left) * 3;
        // The destination row is sy - y and the column is left - x. With x = -2, source column 0
        // lands at output column 2, so columns 0 and 1 stay black.
        auto* to = out.bytes().data() + (static_cast<size_t>(sy - y) * width + (left - x)) * 3;
        std::copy(from, from + rowBytes, to);
    }
    return out;
}

} // namespace zelvane::webdriver
