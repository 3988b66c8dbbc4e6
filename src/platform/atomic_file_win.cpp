#include "platform/atomic_file.h"

#include "platform/win_support.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <memory>
#include <optional>

// Windows: the temporary file is created beside the target and moved over it with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); an existing file written with the default access
// is replaced by ReplaceFileW, which keeps its security and attributes (as Linux keeps the mode). Owner-only
// files get a protected ACL that grants the current user alone. Symbolic links are not followed here.

namespace zelvane::platform {

namespace {

struct FileHandle {
    HANDLE h;
    explicit FileHandle(HANDLE value) : h(value) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
    bool close() {
        const bool closed = !ok() || ::CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        return closed;
    }
};

// The error of kind for path, with the system's text of code as the reason.
FileError ioError(FileError::Kind kind, const std::filesystem::path& path, DWORD code) {
    return FileError{kind, win::pathText(path), win::errorText(code)};
}

using Written = base::Result<void, FileError>;

bool writeAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A security descriptor whose protected ACL grants the current user full access and nobody else anything.
struct OwnerOnlySecurity {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};

    OwnerOnlySecurity() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        auto store = std::make_unique<unsigned char[]>(size ? size : 1);
        wchar_t* sid = nullptr;
        if (size && ::GetTokenInformation(token, TokenUser, store.get(), size, &size) &&
            ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(store.get())->User.Sid, &sid)) {
            const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
            ::LocalFree(sid);
            if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                       nullptr))
                attributes.lpSecurityDescriptor = descriptor;
        }
        ::CloseHandle(token);
    }
    ~OwnerOnlySecurity() {
        if (descriptor)
            ::LocalFree(descriptor);
    }
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
    bool ok() const { return descriptor != nullptr; }

    // Sets the ACL on an open file again, as a protected one: the creation's security attributes alone
    // are not kept everywhere (Wine drops them).
    bool applyTo(HANDLE file) const {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present)
            return false;
        const DWORD result = ::SetSecurityInfo(file, SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, dacl, nullptr);
        ::SetLastError(result);
        return result == ERROR_SUCCESS;
    }
};

// A new file of its own beside path (never an existing one): "<name>.<pid>-<n>".
std::wstring createTemporary(const std::wstring& target, SECURITY_ATTRIBUTES* security, HANDLE& out, DWORD& error) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(counter.fetch_add(1));
        out = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, 0, security, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE)
            return name;
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// No temporary file can be made beside the file, but the file itself may be writable: rewrite it where
// it is rather than fail. Nothing when it cannot even be opened.
std::optional<Written> writeInPlace(const std::filesystem::path& path, std::string_view bytes) {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok())
        return std::nullopt;
    if (!writeAll(file.h, bytes) || !::FlushFileBuffers(file.h))
        return Written(ioError(FileError::Kind::CannotWrite, path, ::GetLastError()));
    if (!file.close())
        return Written(ioError(FileError::Kind::CannotWrite, path, ::GetLastError()));
    return Written();
}

bool isRegularFile(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

Written writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    std::unique_ptr<OwnerOnlySecurity> ownerOnly;
    if (access == FileAccess::OwnerOnly) {
        ownerOnly = std::make_unique<OwnerOnlySecurity>();
        if (!ownerOnly->ok())
            return ioError(FileError::Kind::CannotMakeOwnerOnly, path, ::GetLastError());
    }
    HANDLE raw = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    const std::wstring tmp =
        createTemporary(path.native(), ownerOnly ? &ownerOnly->attributes : nullptr, raw, error);
    if (tmp.empty()) {
        if (isRegularFile(path)) {
            if (std::optional<Written> inPlace = writeInPlace(path, bytes))
                return std::move(*inPlace);
        }
        return ioError(FileError::Kind::CannotCreateTemporary, path, error);
    }
    FileHandle file(raw);
    if (ownerOnly && !ownerOnly->applyTo(file.h)) {
        error = ::GetLastError();
        file.close();
        ::DeleteFileW(tmp.c_str());
        return ioError(FileError::Kind::CannotMakeOwnerOnly, path, error);
    }
    if (!writeAll(file.h, bytes) || !::FlushFileBuffers(file.h)) {
        error = ::GetLastError();
        file.close();
        ::DeleteFileW(tmp.c_str());
        return ioError(FileError::Kind::CannotWrite, path, error);
    }
    if (!file.close()) {
        error = ::GetLastError();
        ::DeleteFileW(tmp.c_str());
        return ioError(FileError::Kind::CannotWrite, path, error);
    }
    bool replaced = false;
    if (access == FileAccess::Default && isRegularFile(path))
        replaced = ::ReplaceFileW(path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced && !::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        ::DeleteFileW(tmp.c_str());
        return ioError(FileError::Kind::CannotReplace, path, error);
    }
    return Written();
}

base::Result<std::string, FileError> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return FileError{FileError::Kind::CannotRead, win::pathText(path), "Is a directory"};
        return ioError(FileError::Kind::CannotRead, path, error);
    }
    const auto tooLarge = [&] {
        return FileError{FileError::Kind::TooLarge, win::pathText(path), sizeLimitText(maxBytes)};
    };
    std::string data;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.h, &size) && static_cast<std::uintmax_t>(size.QuadPart) > maxBytes)
        return tooLarge();
    if (size.QuadPart > 0)
        data.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.h, buffer, sizeof buffer, &n, nullptr))
            return ioError(FileError::Kind::CannotRead, path, ::GetLastError());
        if (n == 0)
            break;
        // A file that grows while it is read, or one without a size, is cut off here.
        if (static_cast<std::uintmax_t>(n) > maxBytes - data.size())
            return tooLarge();
        data.append(buffer, n);
    }
    return data;
}

} // namespace zelvane::platform
