/*
 * Converts between UTF-8 and the path's native UTF-16 through widen and narrow, never through
 * path's own narrow-text conversion.
 */
#include "platform/utf8_path.h"

#include "platform/win_support.h"

namespace zelvane::platform {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(win::widen(utf8));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return win::narrow(path.native());
}

} // namespace zelvane::platform
