#include "platform/atomic_file.h"

#include <array>

namespace zelvane::platform {

namespace {

using Kind = FileError::Kind;

// In Kind order. The English texts are the ones logs, reports and the command line have always shown.
constexpr FileErrorCatalogue kCatalogue{std::array<FileErrorCatalogue::Row, kFileErrorKindCount>{{
    {Kind::CannotRead, "cannot read %1: %2", "无法读取 %1：%2"},
    {Kind::TooLarge, "cannot read %1: larger than %2", "无法读取 %1：文件大于 %2"},
    {Kind::CannotWrite, "cannot write %1: %2", "无法写入 %1：%2"},
    {Kind::CannotCreateTemporary, "cannot create a temporary file beside %1: %2", "无法在 %1 旁创建临时文件：%2"},
    {Kind::CannotReplace, "cannot replace %1: %2", "无法替换 %1：%2"},
    {Kind::CannotMakeOwnerOnly, "cannot make an owner-only file %1: %2", "无法创建仅限所有者读写的文件 %1：%2"},
}}};

} // namespace

const FileErrorCatalogue& fileErrorCatalogue() {
    return kCatalogue;
}

std::string FileError::text(base::Language language) const {
    return kCatalogue.format(kind, language, {path, why});
}

} // namespace zelvane::platform
