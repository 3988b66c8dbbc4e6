/*
 * Shows the first failing step of a profile that carries failure evidence. Its address, title and
 * console lines fill the widgets, and retranslateUi writes every caption plus the notes built from
 * the evidence's reasons. showProfile copies that step into step_, so later retranslations and
 * openSavedPage read the copy rather than the profile. The button's click runs openSavedPage and
 * reports its text through statusChanged, and a LanguageChange event reruns retranslateUi.
 */
#include "shell/evidence_panel.h"

#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvane::shell {

EvidencePanel::EvidencePanel(std::function<bool(const QString& file)> openFile,
                             std::function<script::Language()> language, QWidget* parent)
    : QGroupBox(parent), openFile_(std::move(openFile)), language_(std::move(language)) {
    setObjectName(QStringLiteral("EvidencePanel1"));
    AddressEdit1 = new QLineEdit(this);
    AddressEdit1->setObjectName(QStringLiteral("AddressEdit1"));
    AddressEdit1->setReadOnly(true);
    PageTitleLabel1 = new QLabel(this);
    PageTitleLabel1->setObjectName(QStringLiteral("PageTitleLabel1"));
    PageTitleLabel1->setTextFormat(Qt::PlainText); // the page's own text: never markup
    PageTitleLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PageTitleLabel1->setWordWrap(true);
    ConsoleView1 = new QPlainTextEdit(this);
    ConsoleView1->setObjectName(QStringLiteral("ConsoleView1"));
    ConsoleView1->setReadOnly(true);
    ConsoleView1->setLineWrapMode(QPlainTextEdit::NoWrap);
    NoteLabel1 = new QLabel(this);
    NoteLabel1->setObjectName(QStringLiteral("NoteLabel1"));
    NoteLabel1->setTextFormat(Qt::PlainText);
    NoteLabel1->setWordWrap(true);
    OpenPageButton1 = new QPushButton(this);
    OpenPageButton1->setObjectName(QStringLiteral("OpenPageButton1"));

    // Rows get empty labels here: retranslateUi finds the labels the form made for these fields
    // and sets their text, so they follow the language.
    auto* form = new QFormLayout;
    form->addRow(QString(), AddressEdit1);
    form->addRow(QString(), PageTitleLabel1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ConsoleView1, 1);
    layout->addWidget(NoteLabel1);
    layout->addWidget(OpenPageButton1, 0, Qt::AlignLeft);
    // A successful open, or nothing to open, emits an empty text.
    connect(OpenPageButton1, &QPushButton::clicked, this, [this] { emit statusChanged(openSavedPage()); });
    // Captions are set first; showProfile(nullptr) then starts the panel empty and hidden.
    retranslateUi();
    showProfile(nullptr);
}

void EvidencePanel::showProfile(const runner::ProfileResult* profile) {
    // Reset first, so a null profile or one without evidence hides the panel instead of keeping
    // the previous step.
    step_.reset();
    if (profile)
        for (const auto& step : profile->steps)
            if (step.evidence) {
                step_ = step;
                break;
            }
    setVisible(step_.has_value());
    if (!step_) {
        AddressEdit1->clear();
        PageTitleLabel1->clear();
        ConsoleView1->clear();
        return;
    }
    const runner::FailureEvidence& evidence = *step_->evidence;
    AddressEdit1->setText(QString::fromStdString(evidence.url));
    // Moves the cursor to the start, so a long address shows its beginning rather than its end.
    AddressEdit1->setCursorPosition(0);
    PageTitleLabel1->setText(QString::fromStdString(evidence.title));
    QStringList lines;
    for (const auto& line : evidence.console)
        lines << QString::fromStdString(line);
    ConsoleView1->setPlainText(lines.join(QLatin1Char('\n')));
    // The title, button state and notes depend on the step, so they are rebuilt for each new
    // profile.
    retranslateUi();
}

QString EvidencePanel::openSavedPage() {
    // Without a step or a saved page file there is nothing to open, and the empty text means there
    // is no status to show.
    if (!step_ || step_->evidence->pageFile.empty())
        return {};
    const QString file = QString::fromStdString(step_->evidence->pageFile);
    if (openFile_(file))
        return {};
    return tr("Cannot open %1").arg(QDir::toNativeSeparators(file));
}

void EvidencePanel::retranslateUi() {
    if (auto* form = findChild<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(AddressEdit1)))
            label->setText(tr("Address"));
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(PageTitleLabel1)))
            label->setText(tr("Title"));
    }
    OpenPageButton1->setText(tr("Open the saved page"));
    ConsoleView1->setPlaceholderText(tr("No console errors or warnings."));
    if (!step_) {
        setTitle(QString());
        NoteLabel1->clear();
        return;
    }
    // index counts from zero, so the step at index 2 is titled Step 3.
    setTitle(tr("Step %1: the page at the failure").arg(step_->index + 1));
    const runner::FailureEvidence& evidence = *step_->evidence;
    OpenPageButton1->setEnabled(!evidence.pageFile.empty());
    QStringList notes;
    // With no language function, the reasons are shown in English.
    const script::Language language = language_ ? language_() : script::Language::English;
    // The error and the page's error each add a line only when not empty; the note label hides
    // when no line was added at all.
    for (const runner::Reason* reason : {&evidence.error, &evidence.pageError})
        if (!reason->empty())
            notes << QString::fromStdString(reason->text(language));
    if (evidence.consoleCut)
        notes << tr("Later console lines were left out.");
    NoteLabel1->setText(notes.join(QLatin1Char('\n')));
    NoteLabel1->setVisible(!notes.isEmpty());
}

void EvidencePanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QGroupBox::changeEvent(event);
}

} // namespace zelvane::shell
