#include "cli/command_io.h"

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "script/last_json.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace zelvane::cli {

base::Result<std::string> readScriptInput(const std::string& source) {
    using base::Failure;
    std::string bytes;
    if (source == "-") {
        char buffer[65536];
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            const auto n = static_cast<std::size_t>(std::cin.gcount());
            if (n > platform::kMaxScriptFileBytes - bytes.size())
                return base::fail(Failure::InvalidInput, "cannot read standard input: larger than " +
                                                                 platform::sizeLimitText(platform::kMaxScriptFileBytes));
            bytes.append(buffer, n);
        }
        if (std::cin.bad()) {
            return base::fail(Failure::Io, "cannot read standard input");
        }
    } else {
        const std::filesystem::path file = platform::pathFromUtf8(source);
        std::error_code ec;
        const auto status = std::filesystem::status(file, ec);
        if (!std::filesystem::exists(status)) {
            return base::fail(Failure::NotFound, "cannot read " + source + ": no such file");
        }
        if (std::filesystem::is_directory(status)) {
            return base::fail(Failure::InvalidInput, "cannot read " + source + ": is a folder");
        }
        auto read = platform::readWholeFile(file, platform::kMaxScriptFileBytes);
        if (!read && read.error().kind == Failure::InvalidInput)
            return read.error();
        if (!read)
            return base::fail(Failure::Io, "cannot read " + source);
        bytes = std::move(read).value();
    }
    const std::string_view withoutBom = script::skipUtf8Bom(bytes);
    return std::string(withoutBom);
}

int writeStandardOutput(std::string_view out, std::string_view command) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "zelvanetool-run %.*s: cannot write the output\n", static_cast<int>(command.size()),
                     command.data());
        return 2;
    }
    return 0;
}

} // namespace zelvane::cli
