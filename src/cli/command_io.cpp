/*
 * Reads a script's bytes from standard input or a file, capped at platform::kMaxScriptFileBytes,
 * and writes a command's output to standard output. Each read failure becomes a ScriptInputError
 * whose Kind picks the message text() prints, and a leading byte order mark is dropped from what
 * was read.
 */
#include "cli/command_io.h"

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "script/last_json.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace zelvane::cli {

std::string ScriptInputError::text() const {
    switch (kind) {
    case Kind::NoSuchFile:
        return "cannot read " + name() + ": no such file";
    case Kind::Folder:
        return "cannot read " + name() + ": is a folder";
    case Kind::TooLarge:
        return "cannot read " + name() + ": " + reason();
    case Kind::NotRead:
        // A NotRead failure gives the name alone, without why.
        break;
    }
    // Reached for NotRead and for any Kind value the switch does not name.
    return "cannot read " + name();
}

base::Result<std::string, ScriptInputError> readScriptInput(const std::string& source) {
    using Kind = ScriptInputError::Kind;
    const std::string limit = platform::sizeLimitText(platform::kMaxScriptFileBytes);
    std::string bytes;
    if (source == "-") {
        char buffer[65536];
        // read fails on the last, short chunk, yet gcount still holds the bytes it got, so the
        // loop takes that chunk too and stops only when nothing came.
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            const auto n = static_cast<std::size_t>(std::cin.gcount());
            // Written as a subtraction so it cannot overflow: bytes.size() never passes the limit.
            // The input is refused as soon as the total would pass the limit, before the rest is
            // read.
            if (n > platform::kMaxScriptFileBytes - bytes.size())
                return ScriptInputError{Kind::TooLarge, source, limit};
            bytes.append(buffer, n);
        }
        // End of input sets eof and fail, which are normal here; only bad marks a real read error.
        if (std::cin.bad())
            return ScriptInputError{Kind::NotRead, source, {}};
    } else {
        const std::filesystem::path file = platform::pathFromUtf8(source);
        std::error_code ec;
        const auto status = std::filesystem::status(file, ec);
        if (!std::filesystem::exists(status)) {
            // When status reports no file but gives no error code, a no-such-file code supplies
            // the system's message.
            const std::error_code why = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
            return ScriptInputError{Kind::NoSuchFile, source, why.message()};
        }
        if (std::filesystem::is_directory(status))
            return ScriptInputError{Kind::Folder, source, std::make_error_code(std::errc::is_a_directory).message()};
        auto read = platform::readWholeFile(file, platform::kMaxScriptFileBytes);
        // A file over the limit gets the limit text as why, not the platform's reason, so it reads
        // like the standard-input case.
        if (!read && read.error().kind == platform::FileError::Kind::TooLarge)
            return ScriptInputError{Kind::TooLarge, source, limit};
        if (!read)
            return ScriptInputError{Kind::NotRead, source, read.error().why};
        bytes = std::move(read).value();
    }
    const std::string_view withoutBom = script::skipUtf8Bom(bytes);
    return std::string(withoutBom);
}

int writeStandardOutput(std::string_view out, std::string_view command) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Output that could not be flushed gives status 2 and one line on standard error naming the
    // command.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "zelvanetool-run %.*s: cannot write the output\n", static_cast<int>(command.size()),
                     command.data());
        return 2;
    }
    return 0;
}

} // namespace zelvane::cli
