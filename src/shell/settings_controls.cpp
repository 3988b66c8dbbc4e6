#include "shell/settings_controls.h"

#include "platform/text_util.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>

namespace zelvane::shell {

void writeSettingsOnChange(SettingsFile& file, const SettingControls& controls, QObject* context) {
    SettingsFile* f = &file;
    QObject::connect(controls.token, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(ini::kApi, ini::kToken, text.toStdString()); });
    QObject::connect(controls.ip, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(ini::kBrennix, ini::kIp, text.toStdString()); });
    QObject::connect(controls.port, &QLineEdit::textChanged, context, [f](const QString& text) {
        auto number = platform::parseWholeNumber(text.toStdString());
        int port = number && *number >= INT_MIN && *number <= INT_MAX ? static_cast<int>(*number) : 35000;
        f->writeInt(ini::kBrennix, ini::kPort, port);
    });
    QObject::connect(controls.profileIds, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(ini::kApi, ini::kProfileList, text.toStdString()); });
    QObject::connect(controls.parallel, &QSpinBox::valueChanged, context,
                     [f](int value) { f->writeInt(ini::kRun, ini::kParallel, value); });
    QObject::connect(controls.allProfiles, &QRadioButton::toggled, context, [f](bool checked) {
        if (checked)
            f->writeBool(ini::kApi, ini::kProfile, true);
    });
    QObject::connect(controls.profileList, &QRadioButton::toggled, context, [f](bool checked) {
        if (checked)
            f->writeBool(ini::kApi, ini::kProfile, false);
    });
}

void showSettings(const SettingsFile& file, const SettingControls& controls) {
    controls.token->setText(QString::fromStdString(file.readText(ini::kApi, ini::kToken, "")));
    controls.ip->setText(QString::fromStdString(file.readText(ini::kBrennix, ini::kIp, "127.0.0.1")));
    controls.port->setText(QString::number(file.readInt(ini::kBrennix, ini::kPort, 35000)));
    if (!file.readBool(ini::kApi, ini::kProfile, false))
        controls.profileList->setChecked(true);
    controls.profileIds->setText(QString::fromStdString(file.readText(ini::kApi, ini::kProfileList, "")));
    // Shown without writing: a file without the key stays as it is. Out of range values are clamped.
    QSignalBlocker block(controls.parallel);
    controls.parallel->setValue(file.readInt(ini::kRun, ini::kParallel, 1));
}

} // namespace zelvane::shell
