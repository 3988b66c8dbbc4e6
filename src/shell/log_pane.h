#pragma once
// The window's log: the log box and what it holds. Lines come one at a time (runs, checks, the editor);
// the box keeps the last kLogViewLines of them, says once that older ones were dropped and where the whole
// log is, and is repainted at most every 40 ms while lines stream in. With "Save the log to a file" on, a
// run's lines also go to a file of its own under logs/, from its start to its end. A file that cannot be
// opened or written is said in the box, once; nothing else fails. Main thread only.

#include "runner/log_file.h"

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <string>

class QPlainTextEdit;

namespace zelvane::shell {

// The box keeps this many of the latest lines in view; older ones are dropped from it (not from a saved
// log file), so a night's run does not fill the memory.
inline constexpr int kLogViewLines = 100000;

class LogPane : public QObject {
    Q_OBJECT
public:
    // Bounds box to kLogViewLines; box must outlive the pane. The user may type into the box; the pane
    // only ever appends.
    explicit LogPane(QPlainTextEdit* box, QObject* parent = nullptr);

    // Appends one line (a CR LF inside it counts as a line break) to the box and to the run's file.
    void append(const std::string& line);

    // A run starts: the previous run's file is closed; with save on, this run's file is opened under
    // folder (made when missing), or a line says why it cannot be.
    void runStarted(bool save, const std::filesystem::path& folder);
    // The current run has ended: its file is closed.
    void runEnded();

private:
    QPlainTextEdit* box_;
    QTimer paintTimer_;       // holds the box's repaints back while lines stream in
    runner::LogFile runFile_; // the current run's saved log, open from its start to its end
    bool runFileFailSaid_ = false;
    bool trimSaid_ = false; // the box said once that it dropped older lines
};

} // namespace zelvane::shell
