#include "runner/safe_file_name.h"

#include "base/ascii_text.h"
#include "base/number_text.h"

namespace zelvane::runner {

namespace {

bool unsafeByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|' || c == '%';
}

// CON, PRN, AUX, NUL, COM1-9 or LPT1-9 before the first dot (blanks before it do not count), any case.
bool reservedOnWindows(std::string_view id) {
    std::string base = base::upperAscii(id.substr(0, id.find('.')));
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
    if (profileId.find("..") != std::string_view::npos)
        for (std::size_t i = 0; i < profileId.size(); ++i)
            encode[i] = encode[i] || profileId[i] == '.';
    for (std::size_t i = profileId.size(); i > 0 && (profileId[i - 1] == '.' || profileId[i - 1] == ' '); --i)
        encode[i - 1] = true;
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
        base::appendHex(name, static_cast<unsigned char>(profileId[i]), 2, true);
    }
    return name;
}

} // namespace zelvane::runner
