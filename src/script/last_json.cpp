#include "script/last_json.h"

#include "base/ascii_text.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "script/action_list.h"

#include <system_error>

namespace zelvane::script {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

} // namespace

std::string_view skipUtf8Bom(std::string_view text) {
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    return text;
}

namespace last_json {

std::filesystem::path backupPath(const std::filesystem::path& lastJson) {
    std::filesystem::path bak = lastJson;
    bak += ".bak";
    return bak;
}

base::Result<void, platform::FileError> save(const std::filesystem::path& path, std::string_view scriptText) {
    std::string bytes;
    bytes.reserve(kBom.size() + scriptText.size() + 2);
    bytes += kBom;
    bytes += scriptText;
    bytes += "\r\n";
    return platform::writeFileAtomically(path, bytes);
}

LoadResult load(const std::filesystem::path& path) {
    LoadResult result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return result;
    // A folder does not read either; a file larger than any script is refused before it is read whole.
    auto read = platform::readWholeFile(path, platform::kMaxScriptFileBytes);
    if (!read) {
        result.error = read.error().kind == platform::FileError::Kind::TooLarge
                           ? read.message()
                           : "cannot read " + platform::utf8FromPath(path);
        return result;
    }
    const std::string bytes = std::move(read).value();
    std::string_view text = skipUtf8Bom(bytes);
    result.text = std::string(text);
    if (isScriptArray(text) || base::trimBlanks(text).empty())
        return result;

    // Keep the unreadable file. An older backup is replaced only by this newer unreadable file, and the
    // caller is told so; an identical backup is left alone.
    const std::filesystem::path bak = backupPath(path);
    const bool hadBackup = std::filesystem::exists(bak, ec);
    if (const auto older = platform::readWholeFile(bak, platform::kMaxScriptFileBytes);
        hadBackup && older && *older == bytes) {
        result.backedUp = true;
        return result;
    }
    if (const auto written = platform::writeFileAtomically(bak, bytes); !written) {
        result.error = written.message();
        return result;
    }
    result.backedUp = true;
    result.replacedOlderBackup = hadBackup;
    return result;
}

} // namespace last_json

} // namespace zelvane::script
