// zelvanetool: the desktop window. Hidden options for the screenshot script and the end-to-end checks of
// the window (under Wine too):
//   --program-dir DIR   use DIR for config.ini and last.json instead of the executable's folder (kept
//                       there even when it cannot be written: a test's folder, as given)
//   --screenshot FILE   grab the window to FILE (PNG) once it is shown, then quit
//   --lang en|zh        pick the language before the grab
//   --demo              load the demo script before the grab
//   --start-run         press Start once the window is shown
//   --close-after-ms N  close the window N ms after it is shown (as the user would)
//   --results FILE      show a JSON report (zelvanetool-run --report) in the results window; with
//                       --screenshot the results window is grabbed instead of the main window
//   --set NAME=VALUE    put VALUE into the control named NAME as the user would (its handler writes
//                       config.ini): a line edit's text, a spin box's value, a drop-down list's item index,
//                       a check box or radio button clicked into the state VALUE (1 or 0); repeatable
//   --import FILE       import a script file into the list, as a file dropped on it
//   --quit-after-run    once the run of --start-run has ended, grab the window (--screenshot), check it
//                       (--check-drawing) and close it as the user would (last.json is saved)
//   --check-drawing     with the grab, print each control that is cut off or draws boxes for missing glyphs
//                       (shell/window_check.h) and exit with status 3 when there is one
#include "platform/app_paths.h"
#include "platform/http_client.h"
#include "platform/system_language.h"
#include "platform/utf8_path.h"
#include "report/report_merge.h"
#include "shell/app_font.h"
#include "shell/main_window.h"
#include "shell/window_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>

namespace {

// --set NAME=VALUE: false when there is no such control or it takes no value.
bool setControl(QWidget& window, const QString& assignment) {
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return false;
    const QString value = assignment.mid(equals + 1);
    QWidget* control = window.findChild<QWidget*>(assignment.left(equals));
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(value.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentIndex(value.toInt());
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->isChecked() != (value == QStringLiteral("1")))
            button->click();
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    zelvane::platform::HttpGlobal http; // before any thread starts
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvanetool"));
    if (const auto families = zelvane::platform::chineseFontFamilies(); !families.empty())
        QApplication::setFont(zelvane::shell::withFallbackFamilies(QApplication::font(), families));

    QCommandLineParser parser;
    QCommandLineOption programDir(QStringLiteral("program-dir"), QString(), QStringLiteral("dir"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("file"));
    QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("language"));
    QCommandLineOption demo(QStringLiteral("demo"));
    QCommandLineOption startRun(QStringLiteral("start-run"));
    QCommandLineOption closeAfter(QStringLiteral("close-after-ms"), QString(), QStringLiteral("ms"));
    QCommandLineOption results(QStringLiteral("results"), QString(), QStringLiteral("file"));
    QCommandLineOption set(QStringLiteral("set"), QString(), QStringLiteral("name=value"));
    QCommandLineOption import(QStringLiteral("import"), QString(), QStringLiteral("file"));
    QCommandLineOption quitAfterRun(QStringLiteral("quit-after-run"));
    QCommandLineOption checkDrawing(QStringLiteral("check-drawing"));
    for (QCommandLineOption* option : {&programDir, &screenshot, &lang, &demo, &startRun, &closeAfter, &results, &set,
                                       &import, &quitAfterRun, &checkDrawing}) {
        option->setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(*option);
    }
    parser.process(app);

    zelvane::platform::AppPaths paths;
    if (parser.isSet(programDir)) {
        paths = zelvane::platform::AppPaths{zelvane::platform::pathFromUtf8(parser.value(programDir).toStdString())};
    } else if (auto found = zelvane::platform::AppPaths::fromExecutable()) {
        paths = std::move(*found);
        // An administrator's install: the settings go to the user's own folder rather than being lost.
        paths.keepSettingsWritable(zelvane::platform::userSettingsDir());
    } else {
        std::fprintf(stderr, "zelvanetool: cannot read the executable's path to find the program folder\n");
        return 1;
    }
    zelvane::shell::ShellServices services;
    services.runnerFactory = zelvane::shell::coreRunnerFactory();
    zelvane::shell::TZelvaneFrm window(paths, std::move(services));
    window.show();

    if (parser.isSet(results)) {
        // A report that cannot be read leaves the results window saying why, in the window's language.
        if (auto shown = window.results().showReportFile(parser.value(results)); !shown)
            std::fprintf(stderr, "zelvanetool: %s\n", shown.message().c_str());
    }
    for (const QString& assignment : parser.values(set)) {
        if (!setControl(window, assignment)) {
            std::fprintf(stderr, "zelvanetool: --set %s: no such control that takes a value\n", qPrintable(assignment));
            return 1;
        }
    }
    if (parser.isSet(lang))
        window.LangComboBox1->setCurrentIndex(parser.value(lang) == QStringLiteral("zh") ? 1 : 0);
    if (parser.isSet(import))
        window.ListView1FilesDropped({parser.value(import)});
    if (parser.isSet(demo))
        window.Label5Click();

    // The grab and the check, once what the window shows has been painted; the status the program ends with.
    int status = 0;
    QWidget* shown = parser.isSet(results) ? static_cast<QWidget*>(&window.results()) : &window;
    auto grabAndCheck = [&] {
        if (parser.isSet(screenshot) && !shown->grab().save(parser.value(screenshot), "PNG")) {
            std::fprintf(stderr, "zelvanetool: cannot write %s\n", qPrintable(parser.value(screenshot)));
            status = 1;
        }
        if (parser.isSet(checkDrawing)) {
            const QStringList problems = zelvane::shell::drawingProblems(*shown);
            for (const QString& problem : problems)
                std::fprintf(stderr, "zelvanetool: %s\n", problem.toUtf8().constData());
            if (!problems.isEmpty() && status == 0)
                status = 3;
        }
    };
    if (parser.isSet(quitAfterRun)) {
        // After the end of the run its thread lets go of the runner; then the window closes as the user would
        // close it, saving last.json, and the program ends by itself. Language changes and the log's repaint
        // are posted: the grab waits for them.
        auto* settle = new QTimer(&window);
        settle->setInterval(500);
        QObject::connect(settle, &QTimer::timeout, &window, [&, settle] {
            if (window.runController().activeRunCount() > 0)
                return;
            settle->stop();
            grabAndCheck();
            window.close();
        });
        QObject::connect(&window.runController(), &zelvane::shell::RunController::currentRunEnded, settle,
                         qOverload<>(&QTimer::start));
    } else if (parser.isSet(screenshot) || parser.isSet(checkDrawing)) {
        QTimer::singleShot(500, &window, [&] {
            grabAndCheck();
            QApplication::exit(status);
        });
    }
    if (parser.isSet(startRun)) {
        QTimer::singleShot(0, &window, [&] {
            window.StartButton1Click();
            if (parser.isSet(quitAfterRun) && window.runController().activeRunCount() == 0) {
                std::fprintf(stderr, "zelvanetool: Start began no run\n");
                QApplication::exit(4);
            }
        });
    }
    if (parser.isSet(closeAfter))
        QTimer::singleShot(parser.value(closeAfter).toInt(), &window, [&window] { window.close(); });
    const int code = app.exec();
    return code != 0 ? code : status;
}
