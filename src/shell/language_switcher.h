#pragma once
// The user-interface language of every window at once: English or Simplified Chinese. Captions come
// from the program's Qt Linguist translation (source texts are English) plus Qt's own translation of
// its standard buttons. Switching installs or removes the translators; Qt then posts a LanguageChange
// event to every widget, which retranslates itself. Simplified Chinese is active from construction, as
// the windows are designed in it. Switching to the active language does nothing.
// Failures: a translation file that cannot be loaded leaves those texts in English. Main thread only.

#include "script/language.h"

#include <QObject>
#include <QStringList>
#include <QTranslator>

namespace zelvane::shell {

class LanguageSwitcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageSwitcher(QObject* parent = nullptr);
    ~LanguageSwitcher() override;

    // The language names in box order: "English" (0), "Simplified Chinese" (1).
    static QStringList languageNames();

    script::Language language() const { return language_; }
    QString languageName() const;
    // False when nothing changed (the language was already active).
    bool setLanguage(script::Language language);

    // Whether the program's own Chinese captions were found.
    bool chineseCaptionsLoaded() const { return appLoaded_; }

private:
    void install();
    void uninstall();

    script::Language language_ = script::Language::English;
    QTranslator app_;
    QTranslator qtbase_;
    bool appLoaded_ = false;
    bool qtbaseLoaded_ = false;
    bool installed_ = false;
};

} // namespace zelvane::shell
