/*
 * Builds a copy of the font with its own family first, then the given families in order, skipping
 * any name already present regardless of case.
 */
#include "shell/app_font.h"

#include <QStringList>

namespace zelvane::shell {

QFont withFallbackFamilies(const QFont& font, std::span<const std::string_view> families) {
    if (families.empty())
        return font;
    QStringList names{font.family()};
    for (const std::string_view family : families) {
        const QString name = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    QFont chosen = font;
    chosen.setFamilies(names);
    return chosen;
}

} // namespace zelvane::shell
