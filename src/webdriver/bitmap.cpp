#include "webdriver/bitmap.h"

namespace zelvane::webdriver {

void Bitmap::setSize(int width, int height) {
    if (width < 0 || height < 0)
        throw ImageError("invalid bitmap size " + std::to_string(width) + "x" + std::to_string(height));
    if (static_cast<long long>(width) * height > kMaxPixels)
        throw ImageError("bitmap too large: " + std::to_string(width) + "x" + std::to_string(height));
    std::vector<std::uint8_t> fresh(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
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

} // namespace zelvane::webdriver
