/*
 * Loads both Chinese translations once, then switches language by installing or removing the two
 * translators together. installed_ records whether they are in, so install and uninstall each act
 * at most once in a row.
 */
#include "shell/language_switcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zelvane::shell {

LanguageSwitcher::LanguageSwitcher(QObject* parent) : QObject(parent) {
    // A translation that fails to load is never installed, so its texts stay in English.
    appLoaded_ = app_.load(QStringLiteral(":/i18n/zelvanetool_zh_CN.qm"));
    qtbaseLoaded_ = qtbase_.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // language_ starts as English, so this call does not return early and installs the
    // translators.
    setLanguage(script::Language::SimplifiedChinese);
}

LanguageSwitcher::~LanguageSwitcher() {
    uninstall();
}

QStringList LanguageSwitcher::languageNames() {
    QStringList names;
    for (const auto& info : script::kLanguages)
        names << QString::fromUtf8(info.name.data(), static_cast<qsizetype>(info.name.size()));
    return names;
}

QString LanguageSwitcher::languageName() const {
    const std::string_view name = script::languageName(language_);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

bool LanguageSwitcher::setLanguage(script::Language language) {
    // Chinese counts as already active only while installed_ holds; English needs no translators.
    if (language == language_ && (installed_ || language == script::Language::English))
        return false;
    language_ = language;
    if (language == script::Language::SimplifiedChinese)
        install();
    else
        uninstall();
    return true;
}

void LanguageSwitcher::install() {
    if (installed_)
        return;
    if (appLoaded_)
        QCoreApplication::installTranslator(&app_);
    if (qtbaseLoaded_)
        QCoreApplication::installTranslator(&qtbase_);
    installed_ = true;
}

void LanguageSwitcher::uninstall() {
    if (!installed_)
        return;
    QCoreApplication::removeTranslator(&app_);
    QCoreApplication::removeTranslator(&qtbase_);
    installed_ = false;
}

} // namespace zelvane::shell
