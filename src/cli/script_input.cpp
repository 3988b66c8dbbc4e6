/*
 * Reads a script's text from a named file, or from standard input when the source is "-", then
 * drops a leading UTF-8 byte order mark. Every failure leaves text untouched and puts one phrase
 * into error.
 */
#include "cli/script_input.h"

#include "platform/atomic_file.h"
#include "script/last_json.h"

#include <filesystem>
#include <iostream>
#include <iterator>

namespace zelvane::cli {

bool readScriptInput(const std::string& source, std::string& text, std::string& error) {
    std::string bytes;
    if (source == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        // Only bad() is taken as a read error, so reaching the end of input is not one.
        if (std::cin.bad()) {
            error = "cannot read standard input";
            return false;
        }
    } else {
        std::error_code ec;
        // The error_code overload does not throw. A status that cannot be read counts as not
        // existing, so it is reported as no such file.
        const auto status = std::filesystem::status(source, ec);
        if (!std::filesystem::exists(status)) {
            error = "cannot read " + source + ": no such file";
            return false;
        }
        if (std::filesystem::is_directory(status)) {
            error = "cannot read " + source + ": is a folder";
            return false;
        }
        auto read = platform::readWholeFile(source);
        if (!read) {
            error = "cannot read " + source;
            return false;
        }
        bytes = std::move(read).value();
    }
    // The mark is dropped for files and standard input alike.
    const std::string_view withoutBom = script::skipUtf8Bom(bytes);
    text.assign(withoutBom.begin(), withoutBom.end());
    return true;
}

} // namespace zelvane::cli
