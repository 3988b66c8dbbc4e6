#include "shell/log_pane.h"

#include "platform/utf8_path.h"
#include "shell/qt_text.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <chrono>

namespace zelvane::shell {

LogPane::LogPane(QPlainTextEdit* box, QObject* parent) : QObject(parent), box_(box) {
    // The document drops its oldest blocks past the bound; an undo stack would keep every line all the same.
    box_->setUndoRedoEnabled(false);
    box_->setMaximumBlockCount(kLogViewLines);
    paintTimer_.setSingleShot(true);
    paintTimer_.setInterval(40);
    connect(&paintTimer_, &QTimer::timeout, this, [this] { box_->setUpdatesEnabled(true); });
}

void LogPane::runStarted(bool save, const std::filesystem::path& folder) {
    runFile_.close();
    runFileFailSaid_ = false;
    if (!save)
        return;
    std::error_code ignored; // a folder that cannot be made shows as the file that cannot be opened
    std::filesystem::create_directories(folder, ignored);
    if (const base::Status opened = runFile_.open(runner::runLogPath(folder, std::chrono::system_clock::now()));
        !opened)
        append(str(tr("The log cannot be saved: %1").arg(qs(opened.message()))));
}

void LogPane::runEnded() {
    runFile_.close();
}

void LogPane::append(const std::string& line) {
    QString text = qs(line);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (runFile_.isOpen() && !runFile_.writeFailed()) {
        runFile_.write(str(text) + "\n");
        if (runFile_.writeFailed() && !runFileFailSaid_) {
            runFileFailSaid_ = true;
            box_->appendPlainText(tr("The log file %1 cannot be written any more; the log goes on here only")
                                      .arg(QDir::toNativeSeparators(qs(platform::utf8FromPath(runFile_.path())))));
        }
    }
    // Past kLogViewLines the box drops its oldest lines: say so once, and where the whole log is.
    if (!trimSaid_ && !box_->document()->isEmpty() &&
        box_->document()->blockCount() + text.count(QLatin1Char('\n')) + 1 > kLogViewLines) {
        trimSaid_ = true;
        box_->appendPlainText(
            runFile_.isOpen()
                ? tr("Older lines were dropped from this view, which keeps the last %1 lines; the whole log is in %2")
                      .arg(kLogViewLines)
                      .arg(QDir::toNativeSeparators(qs(platform::utf8FromPath(runFile_.path()))))
                : tr("Older lines were dropped from this view, which keeps the last %1 lines; turn on \"Save the "
                     "log to a file\" to keep the whole log")
                      .arg(kLogViewLines));
    }
    // A run hands over a line at a time; painting the log for each of them would cost more than the
    // line itself. Lines go into the log at once, the log is repainted at most every 40 ms.
    if (!paintTimer_.isActive()) {
        box_->setUpdatesEnabled(false);
        paintTimer_.start();
    }
    box_->appendPlainText(text);
}

} // namespace zelvane::shell
