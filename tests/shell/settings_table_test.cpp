// The settings table: every setting reads its default from a file without it, a written value reads back
// through the table and under the row's own section and key, and a window without config.ini runs with the
// core's defaults.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "runner/run_settings.h"
#include "shell/settings_file.h"
#include "shell/settings_table.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <set>

using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

// A value of the row's type that differs from its default.
SettingValue otherThanDefault(const SettingRow& row) {
    switch (row.type) {
    case SettingType::Text:
        return std::get<std::string>(row.defaultValue) + " other;text";
    case SettingType::Int:
        return std::get<int>(row.defaultValue) + 7;
    case SettingType::Bool:
        return !std::get<bool>(row.defaultValue);
    }
    return {};
}

SettingValue readThroughTable(const SettingsFile& file, const SettingRow& row) {
    switch (row.type) {
    case SettingType::Text:
        return file.readText(row.setting);
    case SettingType::Int:
        return file.readInt(row.setting);
    case SettingType::Bool:
        return file.readBool(row.setting);
    }
    return {};
}

bool writeThroughTable(SettingsFile& file, const SettingRow& row, const SettingValue& value) {
    switch (row.type) {
    case SettingType::Text:
        return file.writeText(row.setting, std::get<std::string>(value));
    case SettingType::Int:
        return file.writeInt(row.setting, std::get<int>(value));
    case SettingType::Bool:
        return file.writeBool(row.setting, std::get<bool>(value));
    }
    return false;
}

std::string asIniText(const SettingValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<int>(&value))
        return std::to_string(*number);
    return std::get<bool>(value) ? "1" : "0";
}

} // namespace

class SettingsTableTest : public QObject {
    Q_OBJECT
private slots:
    void everyRowIsItsOwnAndOfItsType() {
        std::set<std::pair<std::string, std::string>> keys;
        for (std::size_t i = 0; i < settingsTable().size(); ++i) {
            const SettingRow& row = settingsTable()[i];
            QCOMPARE(static_cast<std::size_t>(row.setting), i);
            QCOMPARE(row.defaultValue.index(), static_cast<std::size_t>(row.type));
            QVERIFY2(keys.emplace(row.section, row.key).second, row.key);
        }
    }

    void readsDefaultsAndRoundTrips() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = (dir.path() + "/config.ini").toStdString();
        for (const SettingRow& row : settingsTable()) {
            writeFile(path, "[other]\nkey=value\n");
            SettingsFile file(path);
            QVERIFY(file.reload());
            QVERIFY2(readThroughTable(file, row) == row.defaultValue, row.key);

            const SettingValue value = otherThanDefault(row);
            QVERIFY2(writeThroughTable(file, row, value), row.key);
            SettingsFile again(path);
            QVERIFY(again.reload());
            QVERIFY2(readThroughTable(again, row) == value, row.key);
            QCOMPARE(again.readText(row.section, row.key, "unset"), asIniText(value));
            QCOMPARE(again.readText("other", "key", ""), std::string("value"));
        }
    }

    // A file's own default (the language's, from the system) replaces the table's for that file only.
    void aFileDefaultOverridesTheTables() {
        QTemporaryDir dir;
        SettingsFile file((dir.path() + "/config.ini").toStdString());
        QVERIFY(file.reload());
        QCOMPARE(file.readInt(Setting::LanguageIndex), kSystemLanguage);
        file.setDefault(Setting::LanguageIndex, 1);
        QCOMPARE(file.readInt(Setting::LanguageIndex), 1);
        QCOMPARE(SettingsFile(file.path()).readInt(Setting::LanguageIndex), kSystemLanguage);
    }

    // A window opened on a folder without config.ini starts a run with the core's own defaults: what the
    // settings table gives the controls is what the runner would take untold. The port field falls back to
    // the core's port, and the token (sent only with "all profiles") is the core's too.
    void aWindowWithoutConfigRunsWithTheCoresDefaults() {
        const zelvane::runner::RunSettings core{};
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), 1u);
        const zelvane::runner::RunSettings& run = f.runners.runs[0]->settings;
        QCOMPARE(run.FUseAPiProifle, core.FUseAPiProifle);
        // The empty ID field names no profile, as the core's empty list does (an empty entry keeps its place).
        QVERIFY(core.FProfileIds.empty());
        QVERIFY(std::all_of(run.FProfileIds.begin(), run.FProfileIds.end(), [](const std::string& id) { return id.empty(); }));
        QCOMPARE(run.FBrennixIP, core.FBrennixIP);
        QCOMPARE(run.FBrennixPort, core.FBrennixPort);
        QCOMPARE(run.apiBaseUrl, core.apiBaseUrl);
        QCOMPARE(run.parallel, core.parallel);
        QCOMPARE(run.screenshotOnFailure, core.screenshotOnFailure);
        QCOMPARE(run.retries, core.retries);
        w->StopButton1Click();

        w->ApiProfileButton1->setChecked(true);
        w->BXPortEdit1->setText(QStringLiteral("not a port"));
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), 2u);
        const zelvane::runner::RunSettings& online = f.runners.runs[1]->settings;
        QVERIFY(online.FUseAPiProifle);
        QCOMPARE(online.FAPiToken, core.FAPiToken);
        QCOMPARE(online.FBrennixPort, core.FBrennixPort);
    }
};

ZELVANE_SHELL_TEST(SettingsTableTest);
#include "settings_table_test.moc"
