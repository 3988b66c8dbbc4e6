#include "shell/settings_controls.h"

#include "platform/text_util.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>

#include <climits>

namespace zelvane::shell {

namespace {

// config.ini holds one line a value: a line break pasted into a field would end the value there and leave
// the rest as bare lines the next start drops. Each break (CR LF counting as one) becomes `separator`.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(QString separator, QObject* parent) : QValidator(parent), separator_(std::move(separator)) {}

    State validate(QString& input, int& pos) const override {
        if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n')))
            return Acceptable;
        QString out;
        out.reserve(input.size());
        int newPos = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == QLatin1Char('\n') && i > 0 && input[i - 1] == QLatin1Char('\r')) {
                // the LF of a CR LF: already replaced with its CR
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                out += separator_;
            } else {
                out += c;
            }
            if (i < pos)
                newPos = static_cast<int>(out.size());
        }
        input = out;
        pos = newPos;
        return Acceptable;
    }

private:
    QString separator_;
};

} // namespace

void writeSettingsOnChange(SettingsFile& file, const SettingControls& controls, QObject* context) {
    SettingsFile* f = &file;
    for (QLineEdit* field : {controls.token, controls.ip, controls.port})
        field->setValidator(new OneLineValidator(QString(), field));
    controls.profileIds->setValidator(new OneLineValidator(QStringLiteral(";"), controls.profileIds));
    QObject::connect(controls.token, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(ini::kApi, ini::kToken, text.toStdString()); });
    QObject::connect(controls.ip, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(ini::kBrennix, ini::kIp, text.toStdString()); });
    QObject::connect(controls.port, &QLineEdit::textChanged, context, [f](const QString& text) {
        int port = platform::parseInt32(text.toStdString()).value_or(35000);
        f->writeInt(ini::kBrennix, ini::kPort, port);
    });
    QObject::connect(controls.profileIds, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(ini::kApi, ini::kProfileList, text.toStdString()); });
    QObject::connect(controls.parallel, &QSpinBox::valueChanged, context,
                     [f](int value) { f->writeInt(ini::kRun, ini::kParallel, value); });
    QObject::connect(controls.failShot, &QCheckBox::toggled, context,
                     [f](bool checked) { f->writeBool(ini::kRun, ini::kFailShot, checked); });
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
    // Shown without writing: a file without the keys stays as it is. Out of range values are clamped.
    QSignalBlocker blockParallel(controls.parallel);
    controls.parallel->setValue(file.readInt(ini::kRun, ini::kParallel, 1));
    QSignalBlocker blockFailShot(controls.failShot);
    controls.failShot->setChecked(file.readBool(ini::kRun, ini::kFailShot, false));
}

} // namespace zelvane::shell
