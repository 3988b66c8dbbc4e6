#pragma once
// The main window's seams: the runner factory, the two checks, the dialogs and the end of the process,
// and their defaults. Main thread only (the checks themselves run wherever the window runs them).

#include "profileservice/local_api.h"
#include "profileservice/online_api.h"
#include "shell/run_bridge.h"

#include <QCoreApplication>
#include <QString>

class QWidget;

#include <functional>
#include <string>

namespace zelvane::shell {

class TactionFrm;

enum class CloseChoice { Retry, CloseAnyway, KeepOpen };
// When last.json should be kept as last.json.bak before the close writes it, and that failed.
enum class BackupChoice { Retry, ReplaceAnyway, CloseWithoutSaving, KeepOpen };

// What the window reaches outside itself; tests replace any of it. Empty members get the defaults
// noted beside them.
struct ShellServices {
    RunnerFactory runnerFactory; // empty: Start creates no runner (the failure is ignored)
    // The port check (default: profileservice::TestLocalPort) and the token check (default:
    // profileservice::OnlineApi(baseUrl).TestToken); both run off the main thread.
    std::function<profileservice::PortTestResult(const std::string& ip, const std::string& port)> testPort;
    std::function<base::Result<profileservice::TokenTestAnswer>(const std::string& baseUrl,
                                                                    const std::string& token)>
        testToken;
    std::function<bool(TactionFrm&)> execDialog;                     // default: exec(), true when confirmed
    std::function<QString(QWidget* parent)> chooseImportFile;        // default: an open-file dialog; empty: cancelled
    std::function<QString(QWidget* parent)> chooseDataFile;          // likewise, for the data file
    std::function<CloseChoice(const QString& error)> askSaveFailure; // default: a question box
    std::function<BackupChoice(const QString& error)> askBackupFailure; // default: a question box
    // Whether to read a data file that is not UTF-8 in the system's code page (data_encoding_offer.h asks
    // the question); default: a Yes/No question box, No by default.
    std::function<bool(const QString& question)> askReadInSystemCodePage;
    std::function<std::string()> systemCharset; // default: platform::systemCharset()
    std::function<void()> endProcess;                                   // default: platform::endProgramNow(0)
    int systemLanguageIndex = -1; // -1: 1 when the system locale is Simplified Chinese (zh_CN), else 0

    // Gives every empty member but runnerFactory its default; window is the parent of the dialogs and
    // question boxes and must outlive these services.
    void fillDefaults(QWidget* window);

    // The file dialogs' captions.
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::ShellServices)
};

} // namespace zelvane::shell
