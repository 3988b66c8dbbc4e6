/*
 * Fills every unset seam of ShellServices with the real thing: the local port and online token
 * checks, modal dialog execution, the two file pickers, the question boxes, the system charset,
 * the end of the process and the system language index. A member a test has already set is left as
 * it is, so a test replaces only what it needs. runnerFactory is never filled here.
 */
#include "shell/shell_services.h"

#include "shell/action_dialog.h"
#include "shell/data_encoding_offer.h"
#include "shell/last_json_keeper.h"
#include "platform/charset.h"
#include "platform/program_end.h"

#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>

namespace zelvane::shell {

void ShellServices::fillDefaults(QWidget* window) {
    if (!testPort)
        testPort = [](const std::string& ip, const std::string& port) {
            return profileservice::TestLocalPort(ip, port);
        };
    if (!testToken)
        testToken = [](const std::string& baseUrl, const std::string& token) {
            // A new OnlineApi is made for each check, so the base URL passed with that call is the
            // one used.
            return profileservice::OnlineApi(baseUrl).TestToken(token);
        };
    if (!execDialog)
        execDialog = [](TactionFrm& dialog) { return dialog.exec() == QDialog::Accepted; };
    if (!chooseImportFile)
        chooseImportFile = [](QWidget* parent) {
            return QFileDialog::getOpenFileName(parent, tr("Import from file"), QString(),
                                                tr("Scripts and recordings (*.json *.side);;All files (*)"));
        };
    if (!chooseDataFile)
        chooseDataFile = [](QWidget* parent) {
            return QFileDialog::getOpenFileName(parent, tr("Data file"), QString(),
                                                tr("Data tables (*.csv *.json);;All files (*)"));
        };
    if (!askSaveFailure)
        askSaveFailure = [window](const QString& error) { return askSaveFailureBox(window, error); };
    if (!askBackupFailure)
        askBackupFailure = [window](const QString& error) { return askBackupFailureBox(window, error); };
    if (!askReadInSystemCodePage)
        askReadInSystemCodePage = [window](const QString& question) {
            return QMessageBox::question(window, DataEncodingOffer::title(), question,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        };
    if (!systemCharset)
        systemCharset = [] { return platform::systemCharset(); };
    if (!endProcess)
        endProcess = [] { platform::endProgramNow(0); };
    // A negative index means it is not chosen yet. Only Chinese with the territory China gives 1;
    // any other locale, Chinese in another territory included, gives 0.
    if (systemLanguageIndex < 0) {
        const QLocale system = QLocale::system();
        systemLanguageIndex = system.language() == QLocale::Chinese && system.territory() == QLocale::China ? 1 : 0;
    }
}

} // namespace zelvane::shell
