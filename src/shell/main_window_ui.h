#pragma once
// The main window's controls, named as the window's design names them, their layout (one group box per
// area: API token, automation interface, run, action list, log; and the status bar) and their captions
// in the current language. Main thread only.

#include <QCoreApplication>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMargins;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace zelvane::shell {

class ActionListModel;
class ActionListView;

class ZelvaneFrmUi {
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::ZelvaneFrmUi)

public:
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* ApitokenEdit1;
    QCheckBox* ShowTokenCheckBox1;
    QPushButton* Button1;
    QGroupBox* GroupBox5;
    QLabel* Label2;
    QLineEdit* BXIPEdit1;
    QLabel* Label3;
    QLineEdit* BXPortEdit1;
    QPushButton* Button5;
    QGroupBox* GroupBox2;
    QRadioButton* ApiProfileButton1;
    QRadioButton* ProfilelistButton1;
    QLineEdit* ProfileidListEdit1;
    QLabel* ParallelLabel1;
    QSpinBox* ParallelSpinBox1;   // profiles run at once
    QCheckBox* FailShotCheckBox1; // a page screenshot after each failed step
    QLabel* DataFileLabel1;
    QLineEdit* DataFileEdit1;     // the table of values for each profile
    QPushButton* DataFileButton1; // browse for it
    QLabel* RetriesLabel1;
    QSpinBox* RetriesSpinBox1;    // further attempts for a profile that did not start
    QCheckBox* SaveLogCheckBox1;  // each run's log also into a file under logs/
    QPushButton* StartButton1;
    QPushButton* StopButton1;
    QGroupBox* GroupBox3;
    ActionListView* ListView1;
    QWidget* Panel1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button6;
    QLabel* Label5;
    QPushButton* Button2;
    QGroupBox* GroupBox4;
    QPlainTextEdit* Memo1;
    QLabel* Label4;
    QComboBox* LangComboBox1;
    QLabel* ProgressLabel1;
    QPushButton* ResultsButton1; // opens the results window
    QMenu* PopupMenu1;
    QAction* N3;
    QAction* N1;
    QAction* ImportFileItem;

    // Creates the controls in window; the action list shows actionList.
    void setupUi(QMainWindow* window, QAbstractItemModel* actionList);
    // Sets the captions of window, its controls and the action list's columns in the current language.
    void retranslateUi(QMainWindow* window, ActionListModel& actionList);

private:
    QGroupBox* buildTokenBox(QWidget* parent);
    QGroupBox* buildAutomationBox(QWidget* parent);
    QGroupBox* buildRunBox(QWidget* parent);
    QGroupBox* buildActionListBox(QWidget* parent, QAbstractItemModel* actionList);
    QGroupBox* buildLogBox(QWidget* parent);
    void buildStatusBar(QMainWindow* window, const QMargins& sides);
};

} // namespace zelvane::shell
