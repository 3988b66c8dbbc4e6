/*
 * Builds the offer for a data file that is not UTF-8 by reading the file in the given code page
 * and showing the preview rows that reading yields.
 */
#include "shell/data_encoding_offer.h"

#include "data/data_encoding.h"
#include "shell/qt_text.h"

#include <QStringList>

namespace zelvane::shell {

std::optional<QString> DataEncodingOffer::question(const std::string& path, const std::string& charset) {
    if (charset == "utf-8")
        return std::nullopt;
    const auto table = data::readDataTableFile(path, charset);
    // No question when the file does not read as a table in that charset either.
    if (!table)
        return std::nullopt;
    QStringList rows;
    for (const std::string& row : data::previewRows(*table))
        rows << qs(row);
    return tr("The data file %1 is not UTF-8 text. Read it in the system's code page (%2)?\n\n"
              "Its first rows would read:\n%3")
        .arg(qs(path), qs(data::charsetDisplayName(charset)), rows.join(QLatin1Char('\n')));
}

QString DataEncodingOffer::title() {
    return tr("Data file");
}

} // namespace zelvane::shell
