#include "platform/charset.h"

#include <iconv.h>

namespace zelvane::platform {

namespace {

// iconv descriptor holder.
class IconvHandle {
public:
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

} // namespace zelvane::platform
