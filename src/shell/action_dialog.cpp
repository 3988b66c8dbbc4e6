/*
 * A modal dialog for picking a step's action type and editing its content. The type box holds the
 * 18 catalogue names in code order, followed by the 13 flow-step names. selectType and
 * selectedType convert between type codes and row indices. setContent records both the given text
 * and how the editor shows it, so that content() hands back the given text unchanged unless the
 * user edits it. The visible texts are set in retranslateUi, which runs again on a language
 * change.
 */
#include "shell/action_dialog.h"

#include "script/action_catalogue.h"
#include "shell/scaling.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zelvane::shell {

TactionFrm::TactionFrm(script::Language language, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("actionFrm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ActiontypeBox1 = new QComboBox(this);
    ActiontypeBox1->setObjectName(QStringLiteral("ActiontypeBox1"));
    // Because the box is not editable, its index is always a listed row or -1.
    ActiontypeBox1->setEditable(false);
    for (int code = 0; code < script::kActionTypeCount; ++code)
        ActiontypeBox1->addItem(QString::fromStdString(script::ActionTypeName(script::ActionType{code}, language).value_or("")));
    // The flow steps after the catalogue's 18: Store text at index 18, On failure at 30.
    for (int code = script::kFirstFlowType; code < script::kFirstFlowType + script::kFlowTypeCount; ++code)
        ActiontypeBox1->addItem(QString::fromStdString(script::ActionTypeName(script::ActionType{code}, language).value_or("")));
    // The dialog starts with no selection, so selectedType gives -1 until selectType runs or the
    // user picks a row.
    ActiontypeBox1->setCurrentIndex(-1);
    // Only as many rows as the catalogue has are shown at once, so the flow steps are reached by
    // scrolling.
    ActiontypeBox1->setMaxVisibleItems(script::kActionTypeCount);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    contentEdit1 = new QPlainTextEdit(this);
    contentEdit1->setObjectName(QStringLiteral("contentEdit1"));
    contentEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    contentEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    contentEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus instead of inserting a tab character, so typing Tab never adds one to
    // the content.
    contentEdit1->setTabChangesFocus(true);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter confirms when the focus is outside the editor, since the plain text editor takes Enter
    // itself as a line break.
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(ActiontypeBox1, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(contentEdit1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    retranslateUi();
    setFixedSize(scaledFrom120Dpi(QSize(645, 300), this));
}

int TactionFrm::selectedType() const {
    // This returns the row, not the code: rows 18 to 30 stand for codes 100 to 112, and -1 means
    // nothing is selected.
    return ActiontypeBox1->currentIndex();
}

void TactionFrm::selectType(std::optional<script::ActionType> type) {
    // The box lists the catalogue in code order, so a type's code is its index; the flow steps follow.
    int index = -1;
    if (type && script::isCatalogued(*type))
        index = static_cast<int>(script::codeOf(*type));
    else if (type && script::isFlowType(*type))
        index = script::kActionTypeCount + static_cast<int>(script::codeOf(*type) - script::kFirstFlowType);
    ActiontypeBox1->setCurrentIndex(index);
}

std::string TactionFrm::selectedTypeName() const {
    // This is the shown name in the dialog's current language, or empty when nothing is selected.
    return ActiontypeBox1->currentText().toStdString();
}

std::string TactionFrm::content() const {
    // The editor shows a non-breaking space as one and a lone CR or U+2028 as a line break, and gives
    // them back changed; content the user left alone goes back exactly as it came.
    if (!contentEdited())
        return givenContent_;
    // Once the text is edited, the editor's whole text is returned, including the characters it
    // converted.
    return contentEdit1->toPlainText().toStdString();
}

void TactionFrm::setContent(const std::string& text) {
    contentEdit1->setPlainText(QString::fromStdString(text));
    givenContent_ = text;
    // Edits are judged against the editor's own rendering, not the given string, so characters the
    // editor converted do not count as edits by themselves.
    shownContent_ = contentEdit1->toPlainText();
}

bool TactionFrm::contentEdited() const {
    // Typing the text back to exactly what was shown counts as unedited, so content() returns the
    // original string.
    return contentEdit1->toPlainText() != shownContent_;
}

void TactionFrm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    // The event still reaches QDialog after the labels are retranslated.
    QDialog::changeEvent(event);
}

void TactionFrm::retranslateUi() {
    setWindowTitle(tr("Add new action"));
    Label1->setText(tr("Action type:"));
    Label2->setText(tr("Action content:"));
    Button1->setText(tr("Confirm"));
    Button2->setText(tr("Cancel"));
}

} // namespace zelvane::shell
