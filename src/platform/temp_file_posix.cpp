/*
 * The C library's tmpfile already opens an anonymous "w+b" file that goes away when closed.
 */
#include "platform/temp_file.h"

namespace zelvane::platform {

std::FILE* openTemporaryFile() {
    return std::tmpfile();
}

} // namespace zelvane::platform
