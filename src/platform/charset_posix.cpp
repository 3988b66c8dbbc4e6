/*
 * Converts bytes in a named charset to UTF-8 with iconv, and names the charset of the locale the
 * environment selects. Each conversion opens its own descriptor, so calls share no state.
 */
#include "platform/charset.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>

namespace zelvane::platform {

namespace {

// iconv descriptor holder.
class IconvHandle {
public:
    // iconv_open reports failure as (iconv_t)-1, not null; valid() tests that value and the
    // destructor closes only a valid descriptor.
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

std::optional<std::string> charsetToUtf8(std::string_view bytes, const std::string& charset) {
    IconvHandle cd("UTF-8", charset.c_str());
    if (!cd.valid())
        return std::nullopt;
    std::string in(bytes);
    // Four bytes out per byte in, plus 16: 10 input bytes get 56; if that still runs short iconv
    // fails and nothing is returned.
    std::string out(in.size() * 4 + 16, '\0');
    char* from = in.data();
    size_t inLeft = in.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    if (iconv(cd.get(), &from, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::string systemCharset() {
    // The locale as setlocale(LC_CTYPE, "") would pick it, without changing the process's locale.
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    std::string codeset;
    if (locale)
        if (const char* dot = std::strchr(locale, '.'))
            codeset.assign(dot + 1, std::strcspn(dot + 1, "@"));
    for (char& c : codeset)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (codeset.empty() || codeset == "utf8")
        return "utf-8";
    return codeset;
}

} // namespace zelvane::platform
