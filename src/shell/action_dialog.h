#pragma once
// The modal action dialog: an action type (the catalogue's names in the current language, item index = type
// code) and a content text. It has no logic of its own; the window fills it before showing it and
// reads it after it closed with Confirm. A new dialog is made for every use. Main thread only.

#include "script/language.h"
#include "script/step.h"

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelvane::shell {

class TactionFrm : public QDialog {
    Q_OBJECT
public:
    // language names the types.
    explicit TactionFrm(script::Language language, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* ActiontypeBox1;
    QLabel* Label2;
    QPlainTextEdit* contentEdit1;
    QPushButton* Button1; // Confirm
    QPushButton* Button2; // Cancel

    // The box index: a type's code for the catalogue's 18, then the flow steps (Store text at 18 ...);
    // -1 when no type is selected.
    int selectedType() const;
    void selectType(std::optional<script::ActionType> type); // nothing selects nothing
    std::string selectedTypeName() const;
    std::string content() const; // exactly the text given to setContent() unless the user changed it
    void setContent(const std::string& text);
    bool contentEdited() const; // the shown text differs from what setContent() showed

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    std::string givenContent_;
    QString shownContent_;
};

} // namespace zelvane::shell
