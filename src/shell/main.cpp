// zelvanetool: the desktop window. Hidden options for the screenshot script:
//   --program-dir DIR   use DIR for config.ini and last.json instead of the executable's folder (kept
//                       there even when it cannot be written: a test's folder, as given)
//   --screenshot FILE   grab the window to FILE (PNG) once it is shown, then quit
//   --lang en|zh        pick the language before the grab
//   --demo              load the demo script before the grab
//   --start-run         press Start once the window is shown
//   --close-after-ms N  close the window N ms after it is shown (as the user would)
//   --results FILE      show a JSON report (zelvanetool-run --report) in the results window; with
//                       --screenshot the results window is grabbed instead of the main window
#include "platform/app_paths.h"
#include "platform/http_client.h"
#include "report/report_merge.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    zelvane::platform::HttpGlobal http; // before any thread starts
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvanetool"));

    QCommandLineParser parser;
    QCommandLineOption programDir(QStringLiteral("program-dir"), QString(), QStringLiteral("dir"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("file"));
    QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("language"));
    QCommandLineOption demo(QStringLiteral("demo"));
    QCommandLineOption startRun(QStringLiteral("start-run"));
    QCommandLineOption closeAfter(QStringLiteral("close-after-ms"), QString(), QStringLiteral("ms"));
    QCommandLineOption results(QStringLiteral("results"), QString(), QStringLiteral("file"));
    for (QCommandLineOption* option : {&programDir, &screenshot, &lang, &demo, &startRun, &closeAfter, &results}) {
        option->setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(*option);
    }
    parser.process(app);

    zelvane::platform::AppPaths paths;
    if (parser.isSet(programDir)) {
        paths = zelvane::platform::AppPaths{parser.value(programDir).toStdString()};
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
    if (parser.isSet(screenshot)) {
        if (parser.isSet(lang))
            window.LangComboBox1->setCurrentIndex(parser.value(lang) == QStringLiteral("zh") ? 1 : 0);
        if (parser.isSet(demo))
            window.Label5Click();
        const QString file = parser.value(screenshot);
        QWidget* shown = parser.isSet(results) ? static_cast<QWidget*>(&window.results()) : &window;
        // Language changes are posted: grab after they and the first paint have been handled.
        QTimer::singleShot(500, &window, [shown, file] {
            const bool saved = shown->grab().save(file, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
    }
    if (parser.isSet(startRun))
        QTimer::singleShot(0, &window, [&window] { window.StartButton1Click(); });
    if (parser.isSet(closeAfter))
        QTimer::singleShot(parser.value(closeAfter).toInt(), &window, [&window] { window.close(); });
    return app.exec();
}
