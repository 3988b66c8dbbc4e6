#pragma once
// The Results window's panel for the selected profile's failing step: what the page showed when it failed
// (its address as plain text, never a link, its title, the console's errors and warnings) and "Open the
// saved page", which hands the page saved without its scripts to the system's browser. Hidden for a profile
// without such evidence. Main thread only.

#include "runner/run_observer.h"
#include "script/language.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelvane::shell {

class EvidencePanel : public QGroupBox {
    Q_OBJECT
public:
    // openFile opens a file in the system's program for it; false when it could not.
    // language gives the language of the reasons the panel shows.
    EvidencePanel(std::function<bool(const QString& file)> openFile, std::function<script::Language()> language,
                  QWidget* parent = nullptr);

    // The first failing step with evidence of profile (none: the panel hides).
    void showProfile(const runner::ProfileResult* profile);
    // Opens the saved page; the status text when that failed, empty otherwise.
    QString openSavedPage();

    QLineEdit* AddressEdit1;
    QLabel* PageTitleLabel1;
    QPlainTextEdit* ConsoleView1;
    QPushButton* OpenPageButton1;
    QLabel* NoteLabel1;

signals:
    void statusChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    std::function<bool(const QString& file)> openFile_;
    std::function<script::Language()> language_;
    std::optional<runner::StepResult> step_;
};

} // namespace zelvane::shell
