#pragma once
// Cutting UTF-8 text to a byte bound without splitting a character (texts from a page or a browser kept
// within a limit). Pure function, any thread.

#include <cstddef>
#include <string>

namespace zelvane::base {

// The text cut to at most limit bytes at a character boundary (a character that would be cut is left out
// whole); shorter text comes back unchanged.
std::string cutUtf8(std::string text, std::size_t limit);

} // namespace zelvane::base
