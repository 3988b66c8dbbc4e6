#pragma once
// A data file that is not UTF-8 (Excel on a Chinese Windows saves "CSV (comma delimited)" in the system's
// code page, GBK): the window does not refuse it outright but asks whether to read it in the system's code
// page, showing the first rows as they would then be read (secret columns masked), so the user sees the
// values before any of them is typed into a page. Main thread only.

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <string>

namespace zelvane::shell {

class DataEncodingOffer {
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::DataEncodingOffer)
public:
    // The question for the data file at path, read in the system's code page charset (as
    // platform::systemCharset names it), in the window's language; nothing when there is nothing to offer:
    // that code page is UTF-8 itself, or the file does not read as a table in it either.
    static std::optional<QString> question(const std::string& path, const std::string& charset);
    // The question box's caption.
    static QString title();
};

} // namespace zelvane::shell
