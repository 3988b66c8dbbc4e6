// config.ini: the integer rule, what the window shows for a file, what each control writes, and the
// file's keeping of unknown keys, of its line ends and section spacing, and its owner-only mode.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/settings_file.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#ifndef _WIN32 // Linux: the file's mode
#include <sys/stat.h>
#endif

using namespace zelvane::shell;
using namespace zelvane::shell::testing;

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // The integer rule accepts decimal and 0x hex. Hex is read as a 32-bit pattern, so up to 8
    // digits pass and 0xFFFFFFFF gives -1. Decimal outside int range fails, as in 3000000000.
    void integerRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "35000" << true << 35000;
        QTest::newRow("negative") << "-12" << true << -12;
        QTest::newRow("hex") << "0x88B8" << true << 35000;
        QTest::newRow("hex lower") << "0x88b8" << true << 35000;
        QTest::newRow("hex 32-bit pattern") << "0xFFFFFFFF" << true << -1;
        QTest::newRow("hex too long") << "0x100000000" << false << 0;
        QTest::newRow("words") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("prefix only") << "0x" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        QTest::newRow("too big") << "3000000000" << false << 0;
        QTest::newRow("trailing text") << "12ab" << false << 0;
    }
    // The parsed value is compared only when the text is valid. On failure its content is not
    // checked.
    void integerRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        int parsed = 0;
        QCOMPARE(SettingsFile::parseIniInt(text.toStdString(), parsed), valid);
        if (valid)
            QCOMPARE(parsed, value);
    }

    void windowShowsTheFile_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("allProfiles");
        QTest::addColumn<QString>("profileList");
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<int>("language"); // 0 English, 1 Simplified Chinese

        // Every key is present: "profile=1" selects all profiles, and index 0 selects English.
        QTest::newRow("all keys")
            << "[api]\ntoken=tok\nprofile=1\nprofilelist=a;b\n[brennix]\nip=10.0.0.2\nport=36000\n"
               "[Language]\nindex=0\n"
            << "tok"
            << "10.0.0.2"
            << "36000" << true << "a;b" << 0 << 0;
        // The hex port 0x88B8 is shown in decimal as 35000.
        QTest::newRow("hex port") << "[brennix]\nport=0x88B8\n"
                                  << ""
                                  << "127.0.0.1"
                                  << "35000" << false << "" << 1 << 1;
        // A port that fails the integer rule shows the default 35000. Without a [Language] key,
        // these rows expect index 1 and Simplified Chinese.
        QTest::newRow("bad port") << "[brennix]\nport=abc\n"
                                  << ""
                                  << "127.0.0.1"
                                  << "35000" << false << "" << 1 << 1;
        // The display does no 16-bit range check, so 70000 is shown as read.
        QTest::newRow("port over 16 bits shown as read") << "[brennix]\nport=70000\n"
                                                         << ""
                                                         << "127.0.0.1"
                                                         << "70000" << false << "" << 1 << 1;
        // Booleans follow the integer rule: "0x1" is 1 and means true, while "yes" fails and gives
        // false.
        QTest::newRow("hex boolean") << "[api]\nprofile=0x1\n"
                                     << ""
                                     << "127.0.0.1"
                                     << "35000" << true << "" << 1 << 1;
        QTest::newRow("bad boolean") << "[api]\nprofile=yes\n"
                                     << ""
                                     << "127.0.0.1"
                                     << "35000" << false << "" << 1 << 1;
        // An index outside the combo's items leaves no selection (-1), while the language falls
        // back to Simplified Chinese.
        QTest::newRow("index 5: no selection, design language") << "[Language]\nindex=5\n"
                                                                << ""
                                                                << "127.0.0.1"
                                                                << "35000" << false << "" << -1 << 1;
        QTest::newRow("hex index") << "[Language]\nindex=0x0\n"
                                   << ""
                                   << "127.0.0.1"
                                   << "35000" << false << "" << 0 << 0;
        // Section and key names match regardless of letter case.
        QTest::newRow("keys in other letter case") << "[API]\nTOKEN=t2\n"
                                                   << "t2"
                                                   << "127.0.0.1"
                                                   << "35000" << false << "" << 1 << 1;
    }
    void windowShowsTheFile() {
        QFETCH(QString, ini);
        QFETCH(QString, token);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(bool, allProfiles);
        QFETCH(QString, profileList);
        QFETCH(int, languageIndex);
        QFETCH(int, language);
        WindowFixture f;
        writeFile(f.file("config.ini"), ini.toStdString());
        auto w = f.makeWindow();
        QCOMPARE(w->ApitokenEdit1->text(), token);
        QCOMPARE(w->BXIPEdit1->text(), ip);
        QCOMPARE(w->BXPortEdit1->text(), port);
        QCOMPARE(w->ApiProfileButton1->isChecked(), allProfiles);
        QCOMPARE(w->ProfilelistButton1->isChecked(), !allProfiles);
        QCOMPARE(w->ProfileidListEdit1->text(), profileList);
        QCOMPARE(w->LangComboBox1->currentIndex(), languageIndex);
        // The window's language and its string table's language both follow the file.
        QCOMPARE(static_cast<int>(w->language()), language);
        QCOMPARE(static_cast<int>(w->strings().language()), language);
    }

    void firstStartWithoutFile_data() {
        QTest::addColumn<int>("systemIndex");
        QTest::newRow("Simplified Chinese system") << 1;
        QTest::newRow("other system") << 0;
    }
    void firstStartWithoutFile() {
        QFETCH(int, systemIndex);
        WindowFixture f;
        // This is set before makeWindow, since the window reads it while being built.
        f.systemLanguageIndex = systemIndex;
        auto w = f.makeWindow();
        QCOMPARE(w->ApitokenEdit1->text(), QString());
        QCOMPARE(w->BXIPEdit1->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(w->BXPortEdit1->text(), QStringLiteral("35000"));
        QVERIFY(w->ProfilelistButton1->isChecked());
        QCOMPARE(w->LangComboBox1->currentIndex(), systemIndex);
        // With no file, the API base URL is the built-in address.
        QCOMPARE(w->apiBaseUrl(), std::string("https://api.brennix.com"));
        // Selecting the typed list while loading wrote it back; the language index is not written.
        QCOMPARE(readFile(f.file("config.ini")), std::string("[api]\nprofile=0\n"));
#ifndef _WIN32
        // Owner-only on Linux by its mode; on Windows by an ACL, which the platform tests check (Wine keeps none).
        struct stat st {};
        QCOMPARE(::stat(f.file("config.ini").c_str(), &st), 0);
        // Only the owner's read and write bits are set, giving 0600.
        QCOMPARE(st.st_mode & 0777, 0600u);
#endif
    }

    void controlsWriteTheirKeys() {
        WindowFixture f;
        // A comment line, an unknown section and an unknown key in [api] must all survive every
        // write.
        writeFile(f.file("config.ini"), "; kept\n[other]\nkey=value\n[api]\nextra=1\n");
        auto w = f.makeWindow();
        w->ApitokenEdit1->setText(QStringLiteral("secret"));
        // The leading space is stored as typed, not trimmed.
        w->BXIPEdit1->setText(QStringLiteral(" 10.1.1.1"));
        // Text that fails the integer rule writes the default port.
        w->BXPortEdit1->setText(QStringLiteral("abc"));
        w->ProfileidListEdit1->setText(QStringLiteral("p1;p2"));
        QTest::mouseClick(w->ApiProfileButton1, Qt::LeftButton);
        w->LangComboBox1->setCurrentIndex(0);
        // A fresh SettingsFile reads from disk, which shows that each control wrote as it changed
        // rather than when the window closed.
        SettingsFile file(f.file("config.ini"));
        QVERIFY(file.reload());
        QCOMPARE(file.readText("api", "token", ""), std::string("secret"));
        QCOMPARE(file.readText("api", "profilelist", ""), std::string("p1;p2"));
        QCOMPARE(file.readInt("brennix", "port", 0), 35000);     // not a whole number: the default is written
        QCOMPARE(w->BXPortEdit1->text(), QStringLiteral("abc")); // while the field keeps the typed text
        QCOMPARE(file.readInt("api", "profile", -1), 1);
        QCOMPARE(file.readInt("Language", "index", -1), 0);
        QCOMPARE(file.readText("other", "key", ""), std::string("value"));
        QCOMPARE(file.readText("api", "extra", ""), std::string("1"));
        const std::string bytes = readFile(f.file("config.ini"));
        QCOMPARE(file.readText("brennix", "ip", ""), std::string(" 10.1.1.1")); // as typed, through later writes
        QVERIFY(bytes.find("; kept") != std::string::npos);

        // Clicking the typed-list button writes profile=0. reload rereads the disk after each
        // change.
        QTest::mouseClick(w->ProfilelistButton1, Qt::LeftButton);
        QVERIFY(file.reload());
        QCOMPARE(file.readInt("api", "profile", -1), 0);
        // 70000 is written as is, with no 16-bit range check.
        w->BXPortEdit1->setText(QStringLiteral("70000"));
        QVERIFY(file.reload());
        QCOMPARE(file.readInt("brennix", "port", 0), 70000);
    }

    // Off and unwritten by default; written only when the user ticks or clears it, and handed to the run.
    void screenshotOnFailureRoundTrips() {
        WindowFixture f;
        // "profile=0" is already present, so loading has nothing to write back and the bytes stay
        // equal.
        const std::string before = "[api]\nprofile=0\n\n[run]\nparallel=3\n";
        writeFile(f.file("config.ini"), before);
        auto w = f.makeWindow();
        QVERIFY(!w->FailShotCheckBox1->isChecked());
        QCOMPARE(readFile(f.file("config.ini")), before);
        // A row is filled in so that Start launches a run.
        fillRows(*w, {"x"});
        w->StartButton1Click();
        QVERIFY(!f.runners.runs.at(0)->settings.screenshotOnFailure);

        QTest::mouseClick(w->FailShotCheckBox1, Qt::LeftButton);
        // Ticking adds "failshot=1" at the end of the existing [run] section and changes nothing
        // else.
        QCOMPARE(readFile(f.file("config.ini")), before + "failshot=1\n");
        w->StopButton1Click();
        w->StartButton1Click();
        QVERIFY(f.runners.runs.at(1)->settings.screenshotOnFailure);

        // A second window on the same folder reads "failshot=1" and starts ticked.
        auto again = f.makeWindow();
        QVERIFY(again->FailShotCheckBox1->isChecked());
        QTest::mouseClick(again->FailShotCheckBox1, Qt::LeftButton);
        // Clearing the box writes "failshot=0" rather than removing the key.
        QCOMPARE(readFile(f.file("config.ini")), before + "failshot=0\n");
    }

    void baseUrlSetting() {
        WindowFixture f;
        writeFile(f.file("config.ini"), "[api]\nbaseurl=http://127.0.0.1:9/\n");
        auto w = f.makeWindow();
        QCOMPARE(w->apiBaseUrl(), std::string("http://127.0.0.1:9/"));
    }

    void failedWritesAreSilent() {
        WindowFixture f;
        // A folder where the file should be: nothing can be written, nothing is reported.
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("config.ini/inner")));
        auto w = f.makeWindow();
        w->ApitokenEdit1->setText(QStringLiteral("x"));
        // With the write failing, the field still keeps its text, the IP shows its default, and
        // the log stays empty.
        QCOMPARE(w->ApitokenEdit1->text(), QStringLiteral("x"));
        QCOMPARE(w->BXIPEdit1->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(w->Memo1->toPlainText().isEmpty());
    }

    // A program folder that cannot be written (an administrator's install): the host keeps config.ini and
    // last.json in the user's folder, and the window says so once, in its language, naming both folders.
    void settingsKeptInTheUsersFolder_data() {
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<QString>("says");
        QTest::newRow("English") << 0 << QStringLiteral("cannot be written: config.ini and last.json are kept in");
        QTest::newRow("Chinese") << 1 << QStringLiteral("不可写入：config.ini 和 last.json 改为保存在");
    }
    void settingsKeptInTheUsersFolder() {
        QFETCH(int, languageIndex);
        QFETCH(QString, says);
        WindowFixture f;
        // The message language follows the system language index, 0 English or 1 Chinese.
        f.systemLanguageIndex = languageIndex;
        // settingsDir names the user's folder where the host keeps the files.
        f.settingsDir = f.dir.path() + QStringLiteral("/AppData");
        QVERIFY(QDir().mkpath(f.settingsDir));
        const std::string moved = (f.settingsDir + QStringLiteral("/")).toStdString();
        // last.json is present only in the user's folder. The window shows its "kept" content, so
        // it was read from there.
        writeFile(moved + "last.json", R"([{"content":"kept","type":6}])");
        {
            auto w = f.makeWindow();
            const QStringList lines = logLines(*w);
            // The notice appears exactly once and names both the program folder and the user's
            // folder.
            QCOMPARE(lines.filter(says).size(), 1);
            QVERIFY(lines.filter(says).front().contains(f.dir.path()));
            QVERIFY(lines.filter(says).front().contains(f.settingsDir));
            QCOMPARE(contents(*w), std::string("kept"));
            w->BXIPEdit1->setText(QStringLiteral("10.0.0.2"));
            // Closing inside this scope destroys the window before the files are read below.
            QVERIFY(w->close());
        }
        QVERIFY(readFile(moved + "config.ini").find("ip=10.0.0.2") != std::string::npos);
        QVERIFY(readFile(moved + "last.json").find("kept") != std::string::npos);
        // Nothing was created beside the program.
        QVERIFY(!QFile::exists(QString::fromStdString(f.file("config.ini"))));
        QVERIFY(!QFile::exists(QString::fromStdString(f.file("last.json"))));
    }

    // Beside the program, as the described program keeps them, nothing is said.
    void settingsBesideTheProgramSayNothing() {
        WindowFixture f;
        auto w = f.makeWindow();
        QCOMPARE(logLines(*w).filter(QStringLiteral("config.ini")).size(), 0);
    }

    // Line ends are kept as CRLF or LF. A new section copies the file's spacing, with or without a
    // blank line before it.
    void writingKeepsTheFileLayout_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("CRLF, sections spaced")
            << QByteArray("[api]\r\ntoken=a\r\n\r\n[brennix]\r\nip=1.2.3.4\r\nport=35000\r\n")
            << QByteArray("[api]\r\ntoken=b\r\n\r\n[brennix]\r\nip=1.2.3.4\r\nport=36000\r\n\r\n"
                          "[Language]\r\nindex=0\r\n");
        QTest::newRow("LF, sections adjacent")
            << QByteArray("[api]\ntoken=a\n[brennix]\nip=1.2.3.4\nport=35000\n")
            << QByteArray("[api]\ntoken=b\n[brennix]\nip=1.2.3.4\nport=36000\n[Language]\nindex=0\n");
        QTest::newRow("LF, sections spaced")
            << QByteArray("[api]\ntoken=a\n\n[brennix]\nip=1.2.3.4\nport=35000\n")
            << QByteArray("[api]\ntoken=b\n\n[brennix]\nip=1.2.3.4\nport=36000\n\n[Language]\nindex=0\n");
    }
    void writingKeepsTheFileLayout() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const std::string path = (dir.path() + QStringLiteral("/config.ini")).toStdString();
        writeFile(path, before.toStdString());
        SettingsFile file(path);
        // Writing works without a reload first, and each write saves at once.
        QVERIFY(file.writeText("api", "token", "b"));
        QVERIFY(file.writeInt("brennix", "port", 36000));
        QVERIFY(file.writeInt("Language", "index", 0));
        QCOMPARE(QByteArray::fromStdString(readFile(path)), after);
        // Saving again changes nothing: no blank lines pile up between the sections.
        QVERIFY(file.writeText("api", "token", "b"));
        QCOMPARE(QByteArray::fromStdString(readFile(path)), after);
        QVERIFY(file.reload());
        // Keys that were not written read back unchanged.
        QCOMPARE(file.readText("brennix", "ip", ""), std::string("1.2.3.4"));
    }

    // A value in config.ini is one line: pasted line breaks never reach the file raw.
    void pastedLineBreaks_data() {
        QTest::addColumn<int>("field"); // 0 token, 1 IP, 2 port, 3 profile IDs
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // In the ID list, each line break becomes a ';' separator.
        QTest::newRow("a column of IDs") << 3 << ""
                                         << "id1\nid2\nid3"
                                         << "id1;id2;id3";
        // A CR LF pair is one separator, and a trailing line end leaves a trailing ';': "a;" plus
        // the pasted text gives "a;id1;id2;".
        QTest::newRow("IDs with CR LF, after typed ones") << 3 << "a;"
                                                          << "id1\r\nid2\r\n"
                                                          << "a;id1;id2;";
        // A lone CR also separates IDs.
        QTest::newRow("IDs with lone CRs") << 3 << ""
                                           << "id1\rid2"
                                           << "id1;id2";
        // In the other fields line breaks are simply removed: "tok\r\nen\n" becomes "token".
        QTest::newRow("token with a line end") << 0 << ""
                                               << "tok\r\nen\n"
                                               << "token";
        QTest::newRow("address") << 1 << ""
                                 << "10.0.0.1\n"
                                 << "10.0.0.1";
        QTest::newRow("port") << 2 << ""
                              << "36\r000"
                              << "36000";
    }
    void pastedLineBreaks() {
        QFETCH(int, field);
        QFETCH(QString, start);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        WindowFixture f;
        auto w = f.makeWindow();
        // The order matches the field column: 0 token, 1 IP, 2 port, 3 profile IDs.
        QLineEdit* const fields[] = {w->ApitokenEdit1, w->BXIPEdit1, w->BXPortEdit1, w->ProfileidListEdit1};
        QLineEdit* edit = fields[field];
        edit->setText(start);
        // The cursor is moved to the end, so the paste appends after the start text.
        edit->end(false);
        QGuiApplication::clipboard()->setText(pasted);
        edit->paste();
        QCOMPARE(edit->text(), shown);
        // The cursor ends after the pasted text, at the end of the cleaned value.
        QCOMPARE(edit->cursorPosition(), static_cast<int>(shown.size()));
        // The next start shows what this one wrote, and the file holds no stray lines.
        auto again = f.makeWindow();
        QLineEdit* const reread[] = {again->ApitokenEdit1, again->BXIPEdit1, again->BXPortEdit1,
                                     again->ProfileidListEdit1};
        QCOMPARE(reread[field]->text(), shown);
        const QString ini = QString::fromStdString(readFile(f.file("config.ini")));
        // Every non-empty line must be a section header or contain '='. A raw line break would
        // leave a bare fragment.
        for (const QString& line : ini.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QLatin1Char('[')) || line.contains(QLatin1Char('=')), qPrintable(line));
    }

    void longValueIsCut() {
        WindowFixture f;
        // A stored value of 3000 characters is cut to 2047 when shown in the field.
        writeFile(f.file("config.ini"), "[api]\ntoken=" + std::string(3000, 'a') + "\n");
        auto w = f.makeWindow();
        QCOMPARE(w->ApitokenEdit1->text().size(), 2047);
    }
};

ZELVANE_SHELL_TEST(SettingsTest);
#include "settings_test.moc"
