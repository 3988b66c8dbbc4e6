#include "shell/settings_file.h"

#include "platform/atomic_file.h"

// UTF-8 in, UTF-8 out: no wide-character conversion is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace zelvane::shell {

namespace {

constexpr std::size_t kMaxValueChars = 2047;

// The first 2047 characters (code points) of a UTF-8 text, as the profile-string read gives back.
std::string clampValue(std::string text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == kMaxValueChars) {
                text.resize(i);
                break;
            }
            ++chars;
        }
    }
    return text;
}

void configure(CSimpleIniA& ini) {
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetSpaces(false); // key=value, as the system's profile functions write it
    // A value with blanks at its ends is written in double quotes, so it reads back as it was typed.
    ini.SetQuotes(true);
}

// Whether the sections of a file's text are set apart by a blank line: true unless a section header
// after the first follows a line with text on it (nothing to judge also counts as spaced).
bool sectionsSpaced(const std::string& text) {
    bool seenHeader = false, previousBlank = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        const bool blank = first == std::string_view::npos;
        if (!blank && line[first] == '[') {
            if (seenHeader && !previousBlank)
                return false;
            seenHeader = true;
        }
        previousBlank = blank;
        start = end + 1;
    }
    return true;
}

// SimpleIni writes the system's line ends (LF, CR LF on Windows) and two blank lines before every section.
// Gives the text the line ends and the spacing of the file it replaces, so a save changes the key and
// nothing around it; a new file gets LF line ends on every system. No value holds a CR (pasted line breaks
// never reach the file), so a CR in the text is part of a line end.
std::string inLayoutOf(const std::string& written, const std::string& before) {
    const std::string_view eol = before.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::size_t maxBreaks = sectionsSpaced(before) ? 2 : 1;
    std::string out;
    out.reserve(written.size() + written.size() / 16);
    std::size_t breaks = 0;
    for (char c : written) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            ++breaks;
            continue;
        }
        for (std::size_t i = 0; i < std::min(breaks, maxBreaks); ++i)
            out += eol;
        breaks = 0;
        out += c;
    }
    if (breaks > 0)
        out += eol;
    return out;
}

} // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {
    for (const SettingRow& row : settingsTable())
        defaults_[static_cast<std::size_t>(row.setting)] = row.defaultValue;
}

const SettingValue& SettingsFile::defaultOf(Setting setting) const {
    return defaults_[static_cast<std::size_t>(setting)];
}

void SettingsFile::setDefault(Setting setting, SettingValue value) {
    assert(value.index() == static_cast<std::size_t>(settingRow(setting).type));
    defaults_[static_cast<std::size_t>(setting)] = std::move(value);
}

std::string SettingsFile::readText(Setting setting) const {
    const SettingRow& row = settingRow(setting);
    assert(row.type == SettingType::Text);
    return readText(row.section, row.key, std::get<std::string>(defaultOf(setting)));
}

int SettingsFile::readInt(Setting setting) const {
    const SettingRow& row = settingRow(setting);
    assert(row.type == SettingType::Int);
    return readInt(row.section, row.key, std::get<int>(defaultOf(setting)));
}

bool SettingsFile::readBool(Setting setting) const {
    const SettingRow& row = settingRow(setting);
    assert(row.type == SettingType::Bool);
    return readBool(row.section, row.key, std::get<bool>(defaultOf(setting)));
}

bool SettingsFile::writeText(Setting setting, const std::string& value) {
    const SettingRow& row = settingRow(setting);
    assert(row.type == SettingType::Text);
    return writeText(row.section, row.key, value);
}

bool SettingsFile::writeInt(Setting setting, int value) {
    const SettingRow& row = settingRow(setting);
    assert(row.type == SettingType::Int);
    return writeInt(row.section, row.key, value);
}

bool SettingsFile::writeBool(Setting setting, bool value) {
    const SettingRow& row = settingRow(setting);
    assert(row.type == SettingType::Bool);
    return writeBool(row.section, row.key, value);
}

bool SettingsFile::reload() {
    loaded_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec))
        return true;
    auto read = platform::readWholeFile(path_);
    if (!read)
        return false;
    loaded_ = std::move(read).value();
    return true;
}

std::string SettingsFile::readText(const char* section, const char* key, const std::string& defaultValue) const {
    CSimpleIniA ini;
    configure(ini);
    if (ini.LoadData(loaded_) < 0)
        return defaultValue;
    const char* value = ini.GetValue(section, key, nullptr);
    return value ? clampValue(value) : defaultValue;
}

bool SettingsFile::parseIniInt(const std::string& text, int& value) {
    std::string_view t = text;
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty())
        return false;
    unsigned long long magnitude = 0;
    for (char c : t) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    long long result;
    if (base == 16) {
        // Eight hexadecimal digits are a 32-bit pattern: 0xFFFFFFFF reads as -1.
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        if (negative)
            result = -result;
    } else {
        result = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    }
    if (result < INT_MIN || result > INT_MAX)
        return false;
    value = static_cast<int>(result);
    return true;
}

int SettingsFile::readInt(const char* section, const char* key, int defaultValue) const {
    int value = defaultValue;
    if (!parseIniInt(readText(section, key, std::string()), value))
        return defaultValue;
    return value;
}

bool SettingsFile::readBool(const char* section, const char* key, bool defaultValue) const {
    return readInt(section, key, defaultValue ? 1 : 0) != 0;
}

bool SettingsFile::writeText(const char* section, const char* key, const std::string& value) {
    // Start from the file as it is now, so keys written by anyone else survive.
    std::string current;
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        auto read = platform::readWholeFile(path_);
        if (!read)
            return false;
        current = std::move(read).value();
    }
    CSimpleIniA ini;
    configure(ini);
    if (ini.LoadData(current) < 0)
        return false;
    if (ini.SetValue(section, key, value.c_str()) < 0)
        return false;
    std::string bytes;
    if (ini.Save(bytes) < 0)
        return false;
    return platform::writeFileAtomically(path_, inLayoutOf(bytes, current), platform::FileAccess::OwnerOnly).ok();
}

bool SettingsFile::writeInt(const char* section, const char* key, int value) {
    return writeText(section, key, std::to_string(value));
}

bool SettingsFile::writeBool(const char* section, const char* key, bool value) {
    return writeText(section, key, value ? "1" : "0");
}

} // namespace zelvane::shell
