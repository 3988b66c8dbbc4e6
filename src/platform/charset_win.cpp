#include "platform/charset.h"

#include "platform/win_support.h"

#include <windows.h>

#include <array>
#include <utility>

namespace zelvane::platform {

namespace {

// The charsets an answer of the profile service may declare, with the code page Windows has for each.
constexpr std::array<std::pair<std::string_view, UINT>, 18> kCodePages{{
    {"gbk", 936},          {"gb2312", 936},       {"cp936", 936},          {"gb18030", 54936},
    {"big5", 950},         {"shift_jis", 932},    {"euc-jp", 20932},       {"euc-kr", 949},
    {"iso-8859-1", 28591}, {"latin1", 28591},     {"windows-1252", 1252},  {"iso-8859-15", 28605},
    {"windows-1251", 1251}, {"koi8-r", 20866},    {"utf-16le", 1200},      {"utf-16be", 1201},
    {"utf-16", 1200},      {"windows-1250", 1250},
}};

} // namespace

std::optional<std::string> charsetToUtf8(std::string_view bytes, const std::string& charset) {
    UINT codePage = 0;
    for (const auto& [name, page] : kCodePages)
        if (name == charset)
            codePage = page;
    if (codePage == 0)
        return std::nullopt;
    if (bytes.empty())
        return std::string();
    std::wstring wide;
    if (codePage == 1200 || codePage == 1201) {
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        for (size_t i = 0; i < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            wide += static_cast<wchar_t>(codePage == 1200 ? (a | (b << 8)) : ((a << 8) | b));
        }
    } else {
        int size = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
        // A system without the GB18030 table (Wine) still reads its one- and two-byte part, which is GBK.
        if (size <= 0 && codePage == 54936) {
            codePage = 936;
            size = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
        }
        if (size <= 0)
            return std::nullopt;
        wide.resize(static_cast<size_t>(size));
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                              wide.data(), size);
    }
    return win::narrow(wide);
}

} // namespace zelvane::platform
