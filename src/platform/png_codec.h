#pragma once
// PNG coding of RGB pictures (8 bits a channel, rows top to bottom without padding): libpng on Linux,
// the Windows Imaging Component on Windows. Decoding takes any PNG the system's coder reads (palette,
// grey, 16 bits, alpha, interlaced); transparency is composed onto white. Encoding writes a truecolour
// RGB PNG without transparency. Nothing is thrown by the coders themselves; the pixel store a decode
// asks for may throw, and that goes through unchanged. Any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvane::platform {

enum class PngFailure {
    None,
    NotPng,  // the bytes are not a PNG the coder can read
    Damaged, // the header was read, the picture is broken
    Encode,  // the picture cannot be written
};

struct PngResult {
    PngFailure failure = PngFailure::None;
    std::string detail; // the coder's own words, may be empty

    bool ok() const { return failure == PngFailure::None; }
};

// Where a decoded picture goes: called once with its size, returns room for width × height × 3 bytes.
using PngPixelStore = std::function<std::uint8_t*(std::uint32_t width, std::uint32_t height)>;

PngResult decodePngRgb(const std::uint8_t* data, std::size_t size, const PngPixelStore& store);

PngResult encodePngRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                       std::vector<std::uint8_t>& out);

} // namespace zelvane::platform
