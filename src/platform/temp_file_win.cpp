#include "platform/temp_file.h"

#include <windows.h>

#include <string>

namespace zelvane::platform {

std::FILE* openTemporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH)
        return nullptr;
    wchar_t name[MAX_PATH + 1];
    if (::GetTempFileNameW(folder, L"zel", 0, name) == 0) // creates the file, so the name is ours
        return nullptr;
    // "D": deleted when closed, also when the program ends without closing it.
    std::FILE* file = ::_wfopen(name, L"w+bD");
    if (!file)
        ::DeleteFileW(name);
    return file;
}

} // namespace zelvane::platform
