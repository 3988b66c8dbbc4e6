/*
 * Both directions copy the bytes unchanged, with no check that they are UTF-8.
 */
#include "platform/utf8_path.h"

namespace zelvane::platform {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return path.native();
}

} // namespace zelvane::platform
