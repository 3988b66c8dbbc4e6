#pragma once
// Text between the core (UTF-8 std::string) and Qt (QString). Any thread.

#include <QString>

#include <string>

namespace zelvane::shell {

inline QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string str(const QString& text) {
    return text.toStdString();
}

} // namespace zelvane::shell
