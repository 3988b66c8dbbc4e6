#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvane::platform {

namespace {

// The umask can only be read by setting it, which would race with files created by other threads. Read
// it once before main() starts any thread, and later from /proc, which reads it without changing it.
mode_t readUmaskBySettingIt() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

const mode_t kUmaskAtStart = readUmaskBySettingIt();

mode_t currentUmask() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return kUmaskAtStart;
    char buffer[4096];
    ssize_t size = 0;
    for (ssize_t n; size < static_cast<ssize_t>(sizeof buffer) - 1 &&
                    (n = ::read(fd, buffer + size, sizeof buffer - 1 - static_cast<size_t>(size))) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        size += n;
    }
    ::close(fd);
    buffer[size] = '\0';
    const char* line = std::strstr(buffer, "\nUmask:");
    if (!line)
        return kUmaskAtStart;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line + 7, &end, 8);
    return end == line + 7 || mask > 0777 ? kUmaskAtStart : static_cast<mode_t>(mask);
}

// The error of kind for path, with errno's text as the reason.
FileError ioError(FileError::Kind kind, const std::filesystem::path& path) {
    return FileError{kind, path.string(), std::strerror(errno)};
}

using Written = base::Result<void, FileError>;

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The file a chain of symbolic links ends at (a dangling link gives the path it names). Renaming onto the
// link itself would replace the link by a plain file.
std::filesystem::path followLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
            return path;
        std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path; // a loop: the write below fails with the system's own error
}

// No temporary file can be made beside the file (a folder the user may not write, say), but the file
// itself may be writable: rewrite it where it is rather than fail. Nothing when it cannot even be opened.
std::optional<Written> writeInPlace(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    if (access == FileAccess::OwnerOnly)
        ::fchmod(fd, 0600); // not ours to change: the content still goes in
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return Written(ioError(FileError::Kind::CannotWrite, path));
    }
    if (::close(fd) != 0)
        return Written(ioError(FileError::Kind::CannotWrite, path));
    return Written();
}

} // namespace

Written writeFileAtomically(const std::filesystem::path& requested, std::string_view bytes, FileAccess access) {
    const std::filesystem::path path = followLinks(requested);
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat existing {};
    if (access == FileAccess::OwnerOnly) {
        mode = 0600;
    } else if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
        keepMode = true;
    }

    std::string tmpl = path.string() + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        const int saved = errno;
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
            if (std::optional<Written> inPlace = writeInPlace(path, bytes, access))
                return std::move(*inPlace);
        }
        errno = saved;
        return ioError(FileError::Kind::CannotCreateTemporary, path);
    }
    // mkstemp creates 0600: an existing file keeps its own mode, a new one gets 0666 minus the umask.
    if (access == FileAccess::Default) {
        if (!keepMode) {
            mode &= ~currentUmask();
        }
        ::fchmod(fd, mode);
    }

    if (!writeAll(fd, bytes)) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        errno = saved;
        return ioError(FileError::Kind::CannotWrite, path);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return ioError(FileError::Kind::CannotWrite, path);
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return ioError(FileError::Kind::CannotReplace, path);
    }
    return Written();
}

base::Result<std::string, FileError> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    // Plain POSIX reads: a stream would throw on a folder, and this must never throw.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ioError(FileError::Kind::CannotRead, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            errno = EISDIR;
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return ioError(FileError::Kind::CannotRead, path);
    }
    const auto tooLarge = [&] {
        ::close(fd);
        return FileError{FileError::Kind::TooLarge, path.string(), sizeLimitText(maxBytes)};
    };
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return tooLarge();
    std::string data;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return ioError(FileError::Kind::CannotRead, path);
        }
        if (n == 0)
            break;
        // A file that grows while it is read, or one without a size, is cut off here.
        if (static_cast<std::uintmax_t>(n) > maxBytes - data.size())
            return tooLarge();
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

} // namespace zelvane::platform
