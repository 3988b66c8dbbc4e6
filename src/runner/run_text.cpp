/*
 * Provides the text helpers a run shares: local time stamps for log lines, the profile list as
 * lines of text, and file names made from profile ids. safeFileName percent-encodes every byte
 * that is unsafe or reserved in a file name, so different ids always give different names.
 */
#include "runner/run_text.h"

#include "platform/text_util.h"

#include <cstdio>
#include <ctime>

namespace zelvane::runner {

// Converts the time to local time in a thread-safe way on each platform, then prints the fixed
// 19-character form year-month-day hour:minute:second.
std::string timeStamp(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string timeStampedLine(std::string_view text) {
    std::string line = timeStamp(std::chrono::system_clock::now());
    line += ' ';
    line += text;
    return line;
}

// Each entry ends with a newline, the last one included; an empty list gives empty text.
std::string profileListText(const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        text += entry;
        text += '\n';
    }
    return text;
}

namespace {

// Covers control bytes, DEL and the characters Windows forbids in names, plus "%" itself, so that
// an encoded name cannot be mistaken for a plain one.
bool unsafeByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|' || c == '%';
}

// CON, PRN, AUX, NUL, COM1-9 or LPT1-9 before the first dot (blanks before it do not count), any case.
bool reservedOnWindows(std::string_view id) {
    // With no dot, find gives npos and the whole id is used; blanks before the dot are trimmed, so
    // "nul .txt" counts. COM0 and LPT0 do not.
    std::string base = platform::upperAscii(id.substr(0, id.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

} // namespace

std::string safeFileName(std::string_view profileId) {
    // Every byte either stands for itself or is "%" with two hex digits, and "%" is always encoded:
    // different IDs give different names.
    std::vector<bool> encode(profileId.size());
    for (std::size_t i = 0; i < profileId.size(); ++i)
        encode[i] = unsafeByte(profileId[i]);
    // When the id contains "..", every dot in it becomes "%" followed by the hex digits of 0x2E,
    // so no ".." path part can remain in the name.
    if (profileId.find("..") != std::string_view::npos)
        for (std::size_t i = 0; i < profileId.size(); ++i)
            encode[i] = encode[i] || profileId[i] == '.';
    // Trailing dots and blanks are encoded, because Windows drops them from names: in "x. " both
    // of the last two bytes are encoded.
    for (std::size_t i = profileId.size(); i > 0 && (profileId[i - 1] == '.' || profileId[i - 1] == ' '); --i)
        encode[i - 1] = true;
    // Encoding the first byte alone changes the base name: "CON" becomes "%43ON".
    if (!profileId.empty() && reservedOnWindows(profileId))
        encode[0] = true;
    std::string name;
    name.reserve(profileId.size());
    for (std::size_t i = 0; i < profileId.size(); ++i) {
        if (!encode[i]) {
            name += profileId[i];
            continue;
        }
        name += '%';
        platform::appendHex(name, static_cast<unsigned char>(profileId[i]), 2, true);
    }
    return name;
}

} // namespace zelvane::runner
