#include "platform/charset.h"

#include "base/utf8.h"

#include <windows.h>

#include <climits>
#include <string>
#include <utility>

namespace zelvane::platform {

namespace {

// The code page of a charset name; 0 when there is none for it.
UINT codePageOf(const std::string& charset) {
    static const std::pair<const char*, UINT> kNames[] = {
        {"gbk", 936},           {"gb2312", 936},          {"cp936", 936},        {"gb18030", 54936},
        {"big5", 950},          {"shift_jis", 932},       {"sjis", 932},         {"cp932", 932},
        {"euc-jp", 20932},      {"euc-kr", 949},          {"ks_c_5601-1987", 949}, {"iso-2022-jp", 50220},
        {"iso-8859-1", 28591},  {"latin1", 28591},        {"iso-8859-2", 28592}, {"iso-8859-5", 28595},
        {"iso-8859-7", 28597},  {"iso-8859-9", 28599},    {"iso-8859-15", 28605}, {"koi8-r", 20866},
        {"koi8-u", 21866},      {"utf-16", 1200},         {"utf-16le", 1200},    {"utf-16be", 1201},
    };
    for (const auto& [name, page] : kNames)
        if (charset == name)
            return page;
    // windows-NNNN and cpNNNN name their code page.
    for (const char* prefix : {"windows-", "cp"}) {
        const std::string p = prefix;
        if (charset.size() > p.size() && charset.compare(0, p.size(), p) == 0) {
            UINT page = 0;
            for (std::size_t i = p.size(); i < charset.size(); ++i) {
                if (charset[i] < '0' || charset[i] > '9' || page > 100000)
                    return 0;
                page = page * 10 + static_cast<UINT>(charset[i] - '0');
            }
            return page;
        }
    }
    return 0;
}

} // namespace

std::optional<std::string> charsetToUtf8(std::string_view bytes, const std::string& charset) {
    UINT page = codePageOf(charset);
    if (page == 0 || bytes.size() > INT_MAX / 2)
        return std::nullopt;
    if (bytes.empty())
        return std::string();
    std::u16string wide;
    if (page == 1200 || page == 1201) {
        // UTF-16 is not a code page MultiByteToWideChar takes: the units are read here.
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            wide.push_back(static_cast<char16_t>(page == 1200 ? (a | b << 8) : (b | a << 8)));
        }
    } else {
        int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        // A system without the GB18030 table (Wine) still reads its one- and two-byte part, which is GBK.
        if (n <= 0 && page == 54936) {
            page = 936;
            n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        }
        if (n <= 0)
            return std::nullopt;
        std::wstring units(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), units.data(), n);
        wide.assign(units.begin(), units.end());
    }
    // The code page's characters as UTF-8 through base's converter; a lone surrogate is not text.
    if (!base::isWellFormedUtf16(wide))
        return std::nullopt;
    return base::utf8FromUtf16(wide);
}

std::string systemCharset() {
    const UINT page = ::GetACP();
    return page == CP_UTF8 ? std::string("utf-8") : "cp" + std::to_string(page);
}

} // namespace zelvane::platform
