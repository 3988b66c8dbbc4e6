/*
 * Binds the window's setting controls to the settings file in both directions.
 * writeSettingsOnChange puts single-line validators on the text fields and connects each control's
 * change signal to an immediate write of its key, for as long as the context object lives.
 * showSettings fills the controls from the file, silencing only the run controls, so showing the
 * connection fields and the profile-list radio button still writes through their handlers.
 * readRunParams reads the controls' current state, not the file, into a run's parameters.
 */
#include "shell/settings_controls.h"

#include "base/ascii_text.h"
#include "base/number_text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>

#include <climits>
#include <tuple>

namespace zelvane::shell {

namespace {

// config.ini holds one line a value: a line break pasted into a field would end the value there and leave
// the rest as bare lines the next start drops. Each break (CR LF counting as one) becomes `separator`.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(QString separator, QObject* parent) : QValidator(parent), separator_(std::move(separator)) {}

    // The input is rewritten in place rather than rejected, so a pasted multi-line text is
    // accepted as one line; text without CR or LF passes untouched. With separator ";" the text
    // "a\r\nb\nc" becomes "a;b;c"; with an empty separator it becomes "abc".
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
            // The cursor keeps its place among the kept characters: newPos is the output length
            // after the last input character before pos. With ";" and the cursor after b in
            // "a\r\nbc" (pos 4), the result is "a;bc" with pos 3.
            if (i < pos)
                newPos = static_cast<int>(out.size());
        }
        input = out;
        pos = newPos;
        return Acceptable;
    }

private:
    // The text put in place of each line break; empty removes the breaks.
    QString separator_;
};

} // namespace

void writeSettingsOnChange(SettingsFile& file, const SettingControls& controls, QObject* context) {
    SettingsFile* f = &file;
    // Token, host and port drop line breaks entirely; the profile id list turns each break into
    // ";", so ids pasted one per line come out separated.
    for (QLineEdit* field : {controls.token, controls.ip, controls.port})
        field->setValidator(new OneLineValidator(QString(), field));
    controls.profileIds->setValidator(new OneLineValidator(QStringLiteral(";"), controls.profileIds));
    QObject::connect(controls.token, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(Setting::ApiToken, text.toStdString()); });
    QObject::connect(controls.ip, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(Setting::BrennixIp, text.toStdString()); });
    QObject::connect(controls.port, &QLineEdit::textChanged, context, [f](const QString& text) {
        // Not a whole number: the default is written, while the field keeps the typed text.
        int port = base::parseInt32(text.toStdString()).value_or(defaultInt(Setting::BrennixPort));
        f->writeInt(Setting::BrennixPort, port);
    });
    QObject::connect(controls.profileIds, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(Setting::ProfileList, text.toStdString()); });
    QObject::connect(controls.parallel, &QSpinBox::valueChanged, context,
                     [f](int value) { f->writeInt(Setting::Parallel, value); });
    controls.dataFile->setValidator(new OneLineValidator(QString(), controls.dataFile));
    QObject::connect(controls.dataFile, &QLineEdit::textChanged, context,
                     [f](const QString& text) { f->writeText(Setting::DataFile, text.toStdString()); });
    QObject::connect(controls.retries, &QSpinBox::valueChanged, context,
                     [f](int value) { f->writeInt(Setting::Retries, value); });
    QObject::connect(controls.failShot, &QCheckBox::toggled, context,
                     [f](bool checked) { f->writeBool(Setting::FailShot, checked); });
    QObject::connect(controls.saveLog, &QCheckBox::toggled, context,
                     [f](bool checked) { f->writeBool(Setting::SaveLog, checked); });
    // An unchecked toggle writes nothing; the key is set only by the button that becomes checked.
    QObject::connect(controls.allProfiles, &QRadioButton::toggled, context, [f](bool checked) {
        if (checked)
            f->writeBool(Setting::UseApiProfiles, true);
    });
    QObject::connect(controls.profileList, &QRadioButton::toggled, context, [f](bool checked) {
        if (checked)
            f->writeBool(Setting::UseApiProfiles, false);
    });
}

void showSettings(const SettingsFile& file, const SettingControls& controls) {
    controls.token->setText(QString::fromStdString(file.readText(Setting::ApiToken)));
    controls.ip->setText(QString::fromStdString(file.readText(Setting::BrennixIp)));
    controls.port->setText(QString::number(file.readInt(Setting::BrennixPort)));
    // When the file says to use the API's profiles, the radio buttons are left as they are; only
    // the list case changes a button, which also runs its write handler.
    if (!file.readBool(Setting::UseApiProfiles))
        controls.profileList->setChecked(true);
    controls.profileIds->setText(QString::fromStdString(file.readText(Setting::ProfileList)));
    // Shown without writing: a file without the keys stays as it is. Out of range values are clamped.
    QSignalBlocker blockParallel(controls.parallel);
    // Each QSignalBlocker silences only its own control and stays in force until the function
    // returns.
    controls.parallel->setValue(file.readInt(Setting::Parallel));
    QSignalBlocker blockFailShot(controls.failShot);
    controls.failShot->setChecked(file.readBool(Setting::FailShot));
    QSignalBlocker blockDataFile(controls.dataFile);
    controls.dataFile->setText(QString::fromStdString(file.readText(Setting::DataFile)));
    QSignalBlocker blockRetries(controls.retries);
    controls.retries->setValue(file.readInt(Setting::Retries));
    QSignalBlocker blockSaveLog(controls.saveLog);
    controls.saveLog->setChecked(file.readBool(Setting::SaveLog));
}

// Only the host is trimmed; the port text goes unchanged to portFromText.
std::pair<std::string, std::uint16_t> localApiAddress(const SettingControls& controls) {
    return {base::trimBlanks(controls.ip->text().toStdString()),
            runner::portFromText(controls.port->text().toStdString())};
}

std::string onlineApiBaseUrl(const SettingsFile& file) {
    std::string base = base::trimBlanks(file.readText(Setting::ApiBaseUrl));
    // A value made only of blanks counts as none and yields the default.
    return base.empty() ? defaultText(Setting::ApiBaseUrl) : base;
}

runner::RunParams readRunParams(const SettingControls& controls, std::string scriptText, std::string apiBaseUrl,
                                platform::AppPaths paths) {
    runner::RunParams params;
    runner::RunSettings& settings = params.settings;
    std::tie(settings.FBrennixIP, settings.FBrennixPort) = localApiAddress(controls);
    settings.FactionList = std::move(scriptText);
    // The token is passed only in the all-profiles case and the list is split only in the list
    // case, so params.profiles is left as constructed when the API supplies the profiles.
    if (controls.allProfiles->isChecked()) {
        settings.FUseAPiProifle = true;
        settings.FAPiToken = controls.token->text().toStdString();
    } else {
        settings.FUseAPiProifle = false;
        params.profiles = runner::splitProfileList(controls.profileIds->text().toStdString());
    }
    settings.apiBaseUrl = std::move(apiBaseUrl);
    settings.paths = std::move(paths);
    // Parallel and retries come straight from the spin boxes, so they lie within the ranges those
    // boxes allow.
    settings.parallel = controls.parallel->value();
    settings.screenshotOnFailure = controls.failShot->isChecked();
    settings.retries = controls.retries->value();
    // A data file field of only blanks leaves params.dataFile untouched instead of setting an
    // empty path.
    if (std::string path = base::trimBlanks(controls.dataFile->text().toStdString()); !path.empty())
        params.dataFile = std::move(path);
    return params;
}

} // namespace zelvane::shell
