#include "shell/language_switcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zelvane::shell {

LanguageSwitcher::LanguageSwitcher(QObject* parent) : QObject(parent) {
    appLoaded_ = app_.load(QStringLiteral(":/i18n/zelvanetool_zh_CN.qm"));
    qtbaseLoaded_ = qtbase_.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    setLanguage(runner::Language::SimplifiedChinese);
}

LanguageSwitcher::~LanguageSwitcher() {
    uninstall();
}

QStringList LanguageSwitcher::languageNames() {
    return {QStringLiteral("English"), QStringLiteral("Simplified Chinese")};
}

QString LanguageSwitcher::languageName() const {
    return QString::fromUtf8(runner::languageName(language_).data(),
                             static_cast<qsizetype>(runner::languageName(language_).size()));
}

bool LanguageSwitcher::setLanguage(runner::Language language) {
    if (language == language_ && (installed_ || language == runner::Language::English))
        return false;
    language_ = language;
    if (language == runner::Language::SimplifiedChinese)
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
