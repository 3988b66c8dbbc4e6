// Editing the action list in the window: add, edit, delete, clear, drag and drop, the demo, clipboard
// import and export, and last.json at start and close.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "platform/atomic_file.h"
#include "shell/action_dialog.h"
#include "shell/action_list_model.h"
#include "shell/action_list_view.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <filesystem>
#include <optional>
#ifndef _WIN32 // Linux: a last.json that cannot be read (file modes, a socket in its place)
#include "support/file_permissions_apply.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

// The dialog's type for a code; nothing (no type selected) for a negative one.
std::optional<script::ActionType> typeOf(int code) {
    return code < 0 ? std::nullopt : std::optional(script::ActionType{code});
}

// Collects the id column. actionList() is reached through a const_cast because the helper takes
// the window as const.
std::vector<std::string> ids(const TZelvaneFrm& w) {
    std::vector<std::string> out;
    for (const auto& row : const_cast<TZelvaneFrm&>(w).actionList().rows())
        out.push_back(row.id);
    return out;
}

} // namespace

// Each private slot is one QtTest function, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own WindowFixture and sets its dialog, file and
// backup answers before driving buttons and menus directly.
class ActionListTest : public QObject {
    Q_OBJECT
private slots:
    // The expected row is written id|action|content. With two rows already in the list, an added
    // row gets id 3.
    void add_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("row"); // empty: nothing added
        QTest::newRow("type and content") << 7 << "x" << true << "3|Click|x";
        // The content is trimmed of blanks, tab and line end before it is stored.
        QTest::newRow("blanks around the content") << 3 << " \t 1000 \n" << true << "3|Forced waiting|1000";
        // Confirming with no type selected adds nothing, as cancelling does.
        QTest::newRow("no type selected") << -1 << "x" << true << "";
        QTest::newRow("cancelled") << 7 << "x" << false << "";
        // ExitBrowser is added even with empty content.
        QTest::newRow("empty content") << 17 << "" << true << "3|ExitBrowser|";
    }
    void add() {
        QFETCH(int, type);
        QFETCH(QString, content);
        QFETCH(bool, ok);
        QFETCH(QString, row);
        WindowFixture f;
        // Index 0 is English, the language of the expected action names.
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        fillRows(*w, {"a", "b"});
        const std::string text = content.toStdString();
        // The hook receives the dialog that Button2Click opens; its return tells whether the
        // dialog was confirmed.
        f.dialog = [&](TactionFrm& d) {
            d.selectType(typeOf(type));
            d.setContent(text);
            return ok;
        };
        w->Button2Click();
        auto rows = rowTexts(*w);
        if (row.isEmpty()) {
            QCOMPARE(rows.size(), 2u);
        } else {
            QCOMPARE(rows.size(), 3u);
            QCOMPARE(rows[2], row.toStdString());
        }
    }

    // Add action offers the flow steps in the window's language; the list indents the steps inside a block
    // (its texts stay the rows' own) and Start hands the script with its blocks to the run.
    void blocksAreIndentedInBothLanguagesAndRun_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("end");
        QTest::newRow("English") << 0 << QStringLiteral("Repeat") << QStringLiteral("End");
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("重复") << QString::fromUtf8("结束块");
    }
    void blocksAreIndentedInBothLanguagesAndRun() {
        QFETCH(int, language);
        QFETCH(QString, repeat);
        QFETCH(QString, end);
        WindowFixture f;
        f.systemLanguageIndex = language;
        auto w = f.makeWindow();
        // Emptied first, so the eight steps added are the list's only rows.
        w->actionList().clear();
        const std::vector<std::pair<script::ActionType, const char*>> steps = {
            {script::ActionType::atRepeat, "2"},      {script::ActionType::atIf, "${repeat_index} == 1"},
            {script::ActionType::atForcedWaiting, "1"}, {script::ActionType::atBlockEnd, ""},
            {script::ActionType::atBlockEnd, ""},     {script::ActionType::atOnFailure, ""},
            {script::ActionType::atExitBrowser, ""},  {script::ActionType::atBlockEnd, ""},
        };
        for (const auto& [type, content] : steps) {
            // The hook is reassigned on each pass and captures the current pair by reference.
            f.dialog = [&](TactionFrm& d) {
                d.selectType(type);
                d.setContent(content);
                return true;
            };
            w->Button2Click();
        }
        ActionListModel& model = w->actionList();
        QCOMPARE(model.count(), 8);
        // The action column shows the row's own name in the window's language, with no indent in
        // the text; the depth is carried by DepthRole.
        QCOMPARE(model.data(model.index(0, ActionListModel::ActionColumn), Qt::DisplayRole).toString(), repeat);
        QCOMPARE(model.data(model.index(3, ActionListModel::ActionColumn), Qt::DisplayRole).toString(), end);
        QCOMPARE(model.data(model.index(1, ActionListModel::ContentColumn), Qt::DisplayRole).toString(),
                 QStringLiteral("${repeat_index} == 1"));
        QList<int> depths;
        for (int row = 0; row < model.count(); ++row)
            depths << model.data(model.index(row, ActionListModel::ActionColumn), ActionListModel::DepthRole).toInt();
        // Repeat is at 0, the If inside it at 1 and the wait inside the If at 2. Each End returns
        // to its opener's depth, and ExitBrowser inside On failure is at 1.
        QCOMPARE(depths, (QList<int>{0, 1, 2, 1, 0, 0, 1, 0}));
        // The indented column is drawn wider by its depth.
        const QModelIndex inner = model.index(2, ActionListModel::ActionColumn);
        QStyleOptionViewItem option;
        option.initFrom(w->ListView1);
        auto* delegate = w->ListView1->itemDelegateForColumn(ActionListModel::ActionColumn);
        QVERIFY(delegate);
        // The row at depth 2 must ask for more width than the row at depth 0.
        QVERIFY(delegate->sizeHint(option, inner).width() >
                delegate->sizeHint(option, model.index(0, ActionListModel::ActionColumn)).width());

        // Start begins exactly one run. Its settings carry the script in row order, with the flow
        // codes 108, 105, 107 and 112 as numbers whatever the names' language.
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(f.runners.runs[0]->settings.FactionList),
                 QStringLiteral(R"([{"content":"2","type":108},{"content":"${repeat_index} == 1","type":105},)"
                                R"({"content":"1","type":3},{"content":"","type":107},{"content":"","type":107},)"
                                R"({"content":"","type":112},{"content":"","type":17},{"content":"","type":107}])"));
    }

    // The edited row takes the row count, 5, as its id in place of its own 3.
    void editTakesTheRowCountAsId() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        fillRows(*w, {"a", "b", "c", "d", "e"});
        selectRows(*w, {2});
        // The hook must overwrite -2, or the check on the type shown fails.
        int shownType = -2;
        std::string shownContent;
        f.dialog = [&](TactionFrm& d) {
            shownType = d.selectedType();
            shownContent = d.content();
            d.selectType(typeOf(0));
            d.setContent("  http://x/  ");
            return true;
        };
        w->N3Click();
        // fillRows makes Click rows, code 7, and the dialog opens on the selected row's type and
        // content.
        QCOMPARE(shownType, 7);
        QCOMPARE(shownContent, std::string("c"));
        // The new content is trimmed and the type changed to 0.
        QCOMPARE(rowTexts(*w)[2], std::string("5|Open web address|http://x/"));
    }

    // An ExitBrowser row opens with type 17 selected, and confirming keeps it, empty content
    // included.
    void editOfAnExitBrowserRowKeepsIt() {
        WindowFixture f;
        auto w = f.makeWindow();
        w->ImportJsonConfig(R"([{"content":"","type":17}])");
        selectRows(*w, {0});
        int shownType = -2;
        f.dialog = [&](TactionFrm& d) {
            shownType = d.selectedType();
            return true;
        };
        w->N3Click();
        QCOMPARE(shownType, 17);
        QCOMPARE(rowTexts(*w)[0], std::string("1|ExitBrowser|"));
    }

    // One dialog opens per selected row, from the last row upward: rows 3, 2 and then 0.
    void editOneDialogPerRowLowestFirst() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"a", "b", "c", "d"});
        selectRows(*w, {0, 2, 3});
        std::vector<std::string> order;
        f.dialog = [&](TactionFrm& d) {
            order.push_back(d.content());
            if (d.content() == "c")
                return false; // one cancelled dialog does not stop the others
            d.setContent(d.content() + "!");
            return true;
        };
        w->N3Click();
        QCOMPARE(order, (std::vector<std::string>{"d", "c", "a"}));
        // Contents joined in row order: a and d got their "!", b was not selected and c was
        // cancelled.
        QCOMPARE(contents(*w), std::string("a!bcd!"));
    }

    void editWithoutSelectionOpensNothing() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"a"});
        int dialogs = 0;
        f.dialog = [&](TactionFrm&) {
            ++dialogs;
            return true;
        };
        w->N3Click();
        QCOMPARE(dialogs, 0);
    }

    // Delete removes rows without renumbering: with rows 1 and 3 gone, the ids are 1, 3 and 5.
    void deleteKeepsTheIds() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"a", "b", "c", "d", "e"});
        selectRows(*w, {1, 3});
        w->N1Click();
        QCOMPARE(ids(*w), (std::vector<std::string>{"1", "3", "5"}));
        QCOMPARE(contents(*w), std::string("ace"));
        // The Delete key does the same.
        selectRows(*w, {0});
        // The Delete key on the list view removes the selected row the same way.
        QTest::keyClick(w->ListView1, Qt::Key_Delete);
        QCOMPARE(contents(*w), std::string("ce"));
    }

    void clearLogsTheScriptFirst_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty list") << QStringList{} << "[]";
        // fillRows rows are Click, code 7; "b/" shows the slash written escaped.
        QTest::newRow("two rows") << QStringList{"a", "b/"}
                                  << "[{\"content\":\"a\",\"type\":7},{\"content\":\"b\\/\",\"type\":7}]";
    }
    // Clear writes the list's script to the log, then empties the list. An empty list logs "[]",
    // and the button stays enabled.
    void clearLogsTheScriptFirst() {
        QFETCH(QStringList, rows);
        QFETCH(QString, line);
        WindowFixture f;
        auto w = f.makeWindow();
        std::vector<std::string> c;
        for (const QString& r : rows)
            c.push_back(r.toStdString());
        fillRows(*w, c);
        w->Button6Click();
        QCOMPARE(w->actionList().count(), 0);
        QCOMPARE(logLines(*w), QStringList{line});
        QVERIFY(w->Button6->isEnabled());
    }

    void dragAndDrop_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("target"); // -1: below the last row
        QTest::addColumn<bool>("fromTheList");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        // A row dropped on another lands before it: A on C gives B A C D and selects the moved
        // row, now at 1. Dropping a row on itself or on its successor leaves the order. With rows
        // 3 and 1 selected, only B, the upper one, moves. A drag whose source is not the list
        // changes nothing.
        QTest::newRow("A on C") << QList<int>{0} << 2 << true << "BACD" << 1;
        QTest::newRow("D on B") << QList<int>{3} << 1 << true << "ADBC" << 1;
        QTest::newRow("B below the last row") << QList<int>{1} << -1 << true << "ACDB" << 3;
        QTest::newRow("C on itself") << QList<int>{2} << 2 << true << "ABCD" << 2;
        QTest::newRow("B on C, its successor") << QList<int>{1} << 2 << true << "ABCD" << 1;
        QTest::newRow("first of several selected moves") << QList<int>{3, 1} << 0 << true << "BACD" << 0;
        QTest::newRow("no selection does nothing") << QList<int>{} << 0 << true << "ABCD" << -1;
        QTest::newRow("drag from elsewhere does nothing") << QList<int>{0} << 2 << false << "ABCD" << 0;
    }
    void dragAndDrop() {
        QFETCH(QList<int>, selected);
        QFETCH(int, target);
        QFETCH(bool, fromTheList);
        QFETCH(QString, order);
        QFETCH(int, selectedAfter);
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"A", "B", "C", "D"});
        // Row 1's id becomes 7. A drop that acts renumbers all rows 1 to 4, even when the order
        // stays, while one that does nothing keeps the 7.
        w->actionList().setRow(1, {"7", "Click", "B"}); // a gap in the IDs, to see the renumbering
        selectRows(*w, std::vector<int>(selected.begin(), selected.end()));
        QObject elsewhere;
        // The source passed is the list view itself or an unrelated object.
        w->ListView1DragDrop(fromTheList ? static_cast<QObject*>(w->ListView1) : &elsewhere, target);
        QCOMPARE(QString::fromStdString(contents(*w)), order);
        const bool acted = fromTheList && !selected.isEmpty();
        QCOMPARE(ids(*w), acted ? (std::vector<std::string>{"1", "2", "3", "4"})
                                : (std::vector<std::string>{"1", "7", "3", "4"}));
        QModelIndexList now = w->ListView1->selectionModel()->selectedRows();
        if (selectedAfter < 0) {
            QVERIFY(now.isEmpty());
        } else if (acted) {
            QCOMPARE(now.size(), 1);
            QCOMPARE(now.front().row(), selectedAfter);
        }
    }

    // Text dragged in from the log or another program is refused: its source keeps it, the list is
    // left alone.
    void dragsFromElsewhereAreRefused_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("a line of text") << "text/plain";
        QTest::newRow("rows of another list") << "application/x-qabstractitemmodeldatalist";
    }
    void dragsFromElsewhereAreRefused() {
        QFETCH(QString, format);
        WindowFixture f;
        auto w = f.makeWindow();
        w->show();
        // The window must be exposed for visualRect to give the row's place on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        fillRows(*w, {"A", "B"});
        selectRows(*w, {0});
        QSignalSpy dropped(w->ListView1, &ActionListView::rowDropped);
        QMimeData mime;
        // The data is in a format that carries no rows of this list.
        mime.setData(format, QByteArray("line of the log"));
        QWidget* viewport = w->ListView1->viewport();
        const QPoint onB = w->ListView1->visualRect(w->actionList().index(1, 1)).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(onB, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(!enter.isAccepted());
        QDragMoveEvent move(onB, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        // Enter, move and drop are each refused in turn.
        QVERIFY(!move.isAccepted());
        QDropEvent drop(QPointF(onB), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(!drop.isAccepted());
        // The drop must not report a move back to the source.
        QVERIFY(drop.dropAction() != Qt::MoveAction);
        // rowDropped is never emitted, and the rows keep their order.
        QCOMPARE(dropped.count(), 0);
        QCOMPARE(QString::fromStdString(contents(*w)), QStringLiteral("AB"));
    }

    // "Import from file…" takes a DevTools recording or a Selenium IDE project, appends its rows after the
    // list's own (named in the window's language) and logs what was left out (in the window's language,
    // Chinese here); a cancelled dialog does nothing.
    void importFromFileMenu() {
        WindowFixture f;
        const std::string recording = f.file("flow.json");
        writeFile(recording, "{\"title\":\"t\",\"steps\":[{\"type\":\"navigate\",\"url\":\"http://h/\"},"
                             "{\"type\":\"hover\",\"selectors\":[ [\"#a\"] ]},"
                             "{\"type\":\"change\",\"value\":\"v\",\"selectors\":[ [\"#q\"] ]}]}");
        auto w = f.makeWindow();
        fillRows(*w, {"A"});
        QVERIFY(w->PopupMenu1->actions().contains(w->ImportFileItem));
        // With no file chosen, the menu item asks once and changes and logs nothing.
        w->ImportFileItem->trigger();
        QCOMPARE(f.importFileAsked, 1);
        QCOMPARE(rowTexts(*w), (std::vector<std::string>{"1|Click|A"}));
        QVERIFY(w->Memo1->toPlainText().isEmpty());

        // The recording's navigate becomes an Open web address row, and its change step becomes a
        // FindElementByID row and a SendKey row. Hover has no action and is left out. The old row
        // keeps its English name, while the new ones are named in the window's language.
        f.importFile = QString::fromStdString(recording);
        w->ImportFileItem->trigger();
        QCOMPARE(rowTexts(*w),
                 (std::vector<std::string>{"1|Click|A", "2|打开网址|http://h/", "3|FindElementByID|q", "4|SendKey|v"}));
        // One count line for the file, then one line for each step left out, with its step number
        // and type.
        QCOMPARE(logLines(*w), (QStringList{QString::fromStdString("从文件 " + recording + " 导入：3 行；1 个步骤未导入，0 个有改动，0 条说明"),
                                            QString::fromUtf8("未导入：第 2 步（hover）：没有移动鼠标的动作")}));
    }

    // With a table in the Data file field, a Selenium IDE variable naming one of its columns comes in as a
    // variable without a warning; one that names none keeps its warning. A table that cannot be read is
    // said once and the import goes on as without one.
    void importFromFileWithTheDataFile_data() {
        QTest::addColumn<QByteArray>("table"); // empty: the field names a file that is not there
        QTest::addColumn<QStringList>("log");  // after the import's count line
        // The table has the columns profile_id and term, so step 2's two variables need no warning
        // and only ${nope} in step 3 does.
        QTest::newRow("readable table") << QByteArray("profile_id,term\np1,cats\n")
                                        << QStringList{
                                               QStringLiteral("changed: step 3 (type): ${nope} typed as written "
                                                              "(variables and these keys are not replaced)")};
        // Without the table, both type steps are warned about.
        QTest::newRow("missing table")
            << QByteArray()
            << QStringList{QStringLiteral("changed: step 2 (type): ${term}, ${profile_id} typed as written (variables "
                                          "and these keys are not replaced)"),
                           QStringLiteral("changed: step 3 (type): ${nope} typed as written (variables and these keys "
                                          "are not replaced)")};
    }
    void importFromFileWithTheDataFile() {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, log);
        WindowFixture f;
        // Each type command becomes two rows, a FindElementByID for id=q and a SendKey, so three
        // commands give five rows. The log numbers the commands as steps.
        const std::string side = f.file("p.side");
        writeFile(side, R"({"url":"http://h","tests":[{"name":"t","commands":[)"
                        R"({"command":"open","target":"/"},)"
                        R"({"command":"type","target":"id=q","value":"${term} ${profile_id}"},)"
                        R"({"command":"type","target":"id=q","value":"${nope}"}]}]})");
        const std::string tablePath = f.file("data.csv");
        // For the missing-table row no file is written, so the Data file field names a path that
        // does not exist.
        if (!table.isEmpty())
            writeFile(tablePath, table.toStdString());
        f.importFile = QString::fromStdString(side);
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        w->DataFileEdit1->setText(QString::fromStdString(tablePath));
        w->ImportFileItem->trigger();
        QCOMPARE(rowTexts(*w), (std::vector<std::string>{"1|Open web address|http://h/", "2|FindElementByID|q",
                                                         "3|SendKey|${term} ${profile_id}", "4|FindElementByID|q",
                                                         "5|SendKey|${nope}"}));
        QStringList lines = logLines(*w);
        // A table that cannot be read adds one line first, naming the project and the table's
        // path.
        if (table.isEmpty()) {
            QVERIFY(!lines.isEmpty());
            const QString first = lines.takeFirst();
            QVERIFY2(first.startsWith(
                         QString::fromStdString("Import from file " + side + ": the data file was not read (")) &&
                         first.contains(QString::fromStdString(tablePath)),
                     qPrintable(first));
        }
        QVERIFY(!lines.isEmpty());
        // The count line reports 5 rows and as many changed steps as warnings follow it.
        QVERIFY2(lines.takeFirst().contains(QStringLiteral(": 5 rows; 0 steps left out, %1 changed").arg(log.size())),
                 qPrintable(logLines(*w).join('\n')));
        QCOMPARE(lines, log);
    }

    void importFromFileThatIsNoRecording_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        // Each row's expected reason is a part of the single log line.
        QTest::newRow("not JSON") << QByteArray("hello") << ": not JSON";
        QTest::newRow("other JSON") << QByteArray("{\"a\":1}") << ": not a script file, a DevTools Recorder recording";
        QTest::newRow("no file") << QByteArray() << ": cannot read it";
        QTest::newRow("past the size limit") << QByteArray("[BIG") << ": larger than 64 MiB, not read";
    }
    void importFromFileThatIsNoRecording() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        WindowFixture f;
        const std::string path = f.file("in.json");
        if (!bytes.isEmpty())
            writeFile(path, bytes.toStdString());
        if (bytes == "[BIG") // sparse: refused by its size, never read
            std::filesystem::resize_file(path, platform::kMaxScriptFileBytes + 1);
        f.importFile = QString::fromStdString(path);
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        w->ImportFileItem->trigger();
        // A refused file adds no rows and logs exactly one line, which starts with the path and
        // carries the reason.
        QVERIFY(w->actionList().rows().empty());
        const QStringList log = logLines(*w);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].startsWith(QString::fromStdString("Import from file " + path)) && log[0].contains(why),
                 qPrintable(log[0]));
    }

    // Files dropped from a file manager (local file addresses only) are imported in order, as the menu
    // does; a drop that also carries anything else is refused whole and imports nothing.
    void dropOfFiles_data() {
        QTest::addColumn<bool>("withRemote");
        QTest::newRow("local files") << false;
        QTest::newRow("with a remote address") << true;
    }
    // The two local files are imported in order: flow.json gives one row, and p.side's click on a
    // link text gives a FindElementByLinkText row and a Click row. Two log lines follow. With a
    // remote address added, enter, move and drop are all refused, and nothing is imported or
    // logged.
    void dropOfFiles() {
        QFETCH(bool, withRemote);
        WindowFixture f;
        const std::string flow = f.file("flow.json");
        const std::string side = f.file("p.side");
        writeFile(flow, "{\"title\":\"t\",\"steps\":[{\"type\":\"navigate\",\"url\":\"http://h/a\"}]}");
        writeFile(side, "{\"url\":\"http://h\",\"tests\":[{\"name\":\"t\",\"commands\":["
                        "{\"command\":\"click\",\"target\":\"linkText=Next\",\"value\":\"\"}]}]}");
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QSignalSpy moved(w->ListView1, &ActionListView::rowDropped);
        QMimeData mime;
        QList<QUrl> urls{QUrl::fromLocalFile(QString::fromStdString(flow)),
                         QUrl::fromLocalFile(QString::fromStdString(side))};
        if (withRemote)
            urls << QUrl("https://example.test/flow.json");
        mime.setUrls(urls);
        QWidget* viewport = w->ListView1->viewport();
        const QPoint at = viewport->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QCOMPARE(enter.isAccepted(), !withRemote);
        QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QCOMPARE(move.isAccepted(), !withRemote);
        QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QCOMPARE(drop.isAccepted(), !withRemote);
        QVERIFY(drop.dropAction() != Qt::MoveAction);
        // Dropped files emit no rowDropped.
        QCOMPARE(moved.count(), 0);
        if (withRemote) {
            QVERIFY(w->actionList().rows().empty());
            QVERIFY(w->Memo1->toPlainText().isEmpty());
            return;
        }
        QCOMPARE(rowTexts(*w), (std::vector<std::string>{"1|Open web address|http://h/a",
                                                         "2|FindElementByLinkText|Next", "3|Click|"}));
        QCOMPARE(logLines(*w).size(), 2);
    }

    // Confirm without an edit gives back the content as it was, whatever the editor shows for it.
    void unEditedContentIsKeptExactly_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("non-breaking space") << QString::fromUtf8("//a[text()='x\u00A0y']");
        QTest::newRow("line separator") << QString::fromUtf8("a\u2028b");
        QTest::newRow("paragraph separator") << QString::fromUtf8("a\u2029b");
        QTest::newRow("lone CR") << "a\rb";
        QTest::newRow("CR LF") << "a\r\nb";
        QTest::newRow("blanks at the ends") << "  x\t";
    }
    void unEditedContentIsKeptExactly() {
        QFETCH(QString, content);
        const std::string text = content.toStdString();
        {
            // The dialog on its own: setting a content does not count as an edit, and content()
            // gives back the exact bytes that were set.
            TactionFrm dialog(script::Language::English);
            dialog.setContent(text);
            QVERIFY(!dialog.contentEdited());
            QCOMPARE(dialog.content(), text);
        }
        WindowFixture f;
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        w->actionList().appendRow({"1", "Click", text});
        selectRows(*w, {0});
        f.dialog = [](TactionFrm& d) {
            d.selectType(typeOf(3)); // another type: the row changes, its content does not
            return true;
        };
        w->N3Click();
        // The row takes the new type's name while its content stays byte for byte.
        QCOMPARE(w->actionList().rows()[0].content, text);
        QCOMPARE(w->actionList().rows()[0].action, std::string("Forced waiting"));
        // An edit takes the editor's text, trimmed of blanks at its ends.
        f.dialog = [](TactionFrm& d) {
            // Setting the editor's text counts as an edit, so the trimmed editor text replaces the
            // content.
            d.contentEdit1->setPlainText(QStringLiteral(" typed "));
            return true;
        };
        w->N3Click();
        QCOMPARE(w->actionList().rows()[0].content, std::string("typed"));
    }

    void enterAndDoubleClickEdit() {
        WindowFixture f;
        auto w = f.makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        fillRows(*w, {"A", "B", "C"});
        std::vector<std::string> edited;
        f.dialog = [&](TactionFrm& d) {
            edited.push_back(d.content());
            return false;
        };
        selectRows(*w, {1});
        // Return on the selected row B opens the edit dialog for it.
        QTest::keyClick(w->ListView1, Qt::Key_Return);
        const QPoint onA = w->ListView1->visualRect(w->actionList().index(0, 1)).center();
        // A press and release on A come before the double click, as in a real one; the double
        // click then edits A. Every dialog is cancelled, so the rows stay as they were.
        QTest::mousePress(w->ListView1->viewport(), Qt::LeftButton, Qt::NoModifier, onA);
        QTest::mouseRelease(w->ListView1->viewport(), Qt::LeftButton, Qt::NoModifier, onA);
        QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, Qt::NoModifier, onA);
        QCOMPARE(edited, (std::vector<std::string>{"B", "A"}));
    }

    void demo_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("firstAction");
        QTest::addColumn<QString>("typed");
        QTest::newRow("English") << 0 << "Open web address"
                                 << "Browser automation test";
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("打开网址") << QString::fromUtf8("浏览器自动化测试");
    }
    // The rows follow the window's language; the four hint lines are the same words in both.
    void demo() {
        QFETCH(int, language);
        QFETCH(QString, firstAction);
        QFETCH(QString, typed);
        WindowFixture f;
        f.systemLanguageIndex = language;
        auto w = f.makeWindow();
        fillRows(*w, {"old"});
        // Label5Click replaces the list, dropping the old row, with eight demo rows numbered 1 to
        // 8 in the window's language.
        w->Label5Click();
        const auto& rows = w->actionList().rows();
        QCOMPARE(rows.size(), 8u);
        QCOMPARE(ids(*w), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
        QCOMPARE(QString::fromStdString(rows[0].action), firstAction);
        QCOMPARE(rows[0].content, std::string("https://www.bing.com/"));
        QCOMPARE(rows[2].content, std::string("sb_form_q"));
        QCOMPARE(QString::fromStdString(rows[3].content), typed);
        QCOMPARE(rows[5].content, std::string("sb_form_go"));
        QCOMPARE(rows[6].content, std::string());
        QCOMPARE(logLines(*w),
                 (QStringList{
                     QStringLiteral(
                         R"(FindElementByXPath example: //input[@name="email" and @data-loginname="loginEmail"])"),
                     QStringLiteral(R"(FindElementByXPath example: //input[@name="password" and @type="password"])"),
                     QStringLiteral(R"(FindElementByXPath example: //div[@class="W_unlogin_v5"])"),
                     QStringLiteral(
                         R"(FindElementByXPath example: //a[@action-type="btn_submit" and @node-type="submitBtn" ])"),
                 }));
        // The label is enabled again once the demo is in.
        QVERIFY(w->Label5->isEnabled());
    }

    void clipboardImportAppends() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        // Leading blank lines and the words after the array are ignored. The string type "3" and
        // the number content 5 are both taken.
        QGuiApplication::clipboard()->setText(
            QStringLiteral("  \n[{\"content\":\"1000\",\"type\":\"3\"},{\"content\":5,\"type\":7}] trailing words\n"));
        w->Button3Click();
        // The second click appends the same two rows again, numbered on from 3.
        w->Button3Click();
        QCOMPARE(rowTexts(*w), (std::vector<std::string>{"1|Forced waiting|1000", "2|Click|5", "3|Forced waiting|1000",
                                                         "4|Click|5"}));
        QVERIFY(w->Button3->isEnabled());
        // A clean import logs nothing.
        QVERIFY(w->Memo1->toPlainText().isEmpty());
    }

    // A script copied from a Windows editor: pretty-printed with CR LF line ends, a CR LF inside a value as
    // its escape; it imports as typed.
    void clipboardImportWithCrLfLines() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        QGuiApplication::clipboard()->setText(QStringLiteral(
            "[\r\n  {\r\n    \"content\": \"1000\",\r\n    \"type\": 3\r\n  },\r\n"
            "  {\r\n    \"content\": \"a\\r\\nb\",\r\n    \"type\": 7\r\n  }\r\n]\r\n"));
        w->Button3Click();
        // The escaped CR LF inside the value becomes a real CR LF in the content, while the CR LF
        // line ends between tokens count as white space.
        QCOMPARE(rowTexts(*w), (std::vector<std::string>{"1|Forced waiting|1000", "2|Click|a\r\nb"}));
        QVERIFY(w->Memo1->toPlainText().isEmpty());
    }

    void clipboardImportOfNoScriptAddsNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("object") << "{}";
        QTest::newRow("words") << "hello";
        QTest::newRow("empty") << "";
    }
    void clipboardImportOfNoScriptAddsNothing() {
        QFETCH(QString, text);
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"a"});
        QGuiApplication::clipboard()->setText(text);
        // Text that is not an array adds nothing and leaves the button enabled.
        w->Button3Click();
        QCOMPARE(contents(*w), std::string("a"));
        QVERIFY(w->Button3->isEnabled());
    }

    void clipboardExport() {
        WindowFixture f;
        auto w = f.makeWindow();
        // (moc reads no backslash inside a raw string, so the script is spelled with escapes.)
        const char* text = "[{\"content\":\"say \\\"hi\\\"\\r\\n\\u4f60\",\"type\":6}]";
        // The text is already compact, with content first and escaped as the writer escapes, so
        // export must give it back byte for byte.
        w->ImportJsonConfig(text);
        // Export puts the script on the clipboard and also logs it.
        w->Button4Click();
        const QString script = QString::fromLatin1(text);
        QCOMPARE(QGuiApplication::clipboard()->text(), script);
        QCOMPARE(logLines(*w), QStringList{script});
        QVERIFY(w->Button4->isEnabled());
    }

    void lastJsonRoundTrip() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        {
            auto w = f.makeWindow();
            // The demo fills the list; closing the shown window writes last.json.
            w->Label5Click();
            w->show();
            QVERIFY(w->close());
        }
        const std::string saved = readFile(f.file("last.json"));
        // The file starts with three bytes before the script and ends with CR LF; rfind at
        // position 0 tests the start.
        QVERIFY(saved.rfind("\xEF\xBB\xBF[{\"content\":\"https:\\/\\/www.bing.com\\/\",\"type\":0}", 0) == 0);
        QVERIFY(saved.size() > 2 && saved.substr(saved.size() - 2) == "\r\n");
        f.systemLanguageIndex = 1;
        // A second window, in Chinese, loads the file at start.
        auto again = f.makeWindow();
        QCOMPARE(again->actionList().count(), 8);
        QCOMPARE(again->actionList().rows()[0].action, std::string("打开网址")); // named in the current language
        // The script it writes, plus CR LF, equals the file after its three leading bytes, and
        // loading logs nothing.
        QCOMPARE(again->ReadListViewToJson() + "\r\n", saved.substr(3));
        QVERIFY(again->Memo1->toPlainText().isEmpty());
    }

    void unreadableLastJsonIsBackedUp() {
        WindowFixture f;
        // Text that is not a script, after the same three leading bytes.
        writeFile(f.file("last.json"), "\xEF\xBB\xBFnot a script");
        auto w = f.makeWindow();
        QCOMPARE(w->actionList().count(), 0);
        // At start, with no close yet, last.json.bak holds the file's exact bytes, and the one log
        // line names it.
        QCOMPARE(readFile(f.file("last.json.bak")), std::string("\xEF\xBB\xBFnot a script"));
        const QStringList lines = logLines(*w);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].contains(QStringLiteral("last.json.bak")));
    }

    // A last.json the window could not take in whole is moved to last.json.bak before the close writes.
    void partlyOrNotLoadedLastJsonIsKeptAtClose_data() {
        QTest::addColumn<QByteArray>("bytes");
        // 0 readable, 1 no read permission, 2 a socket (no one can open it), 3 larger than any script
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("logged"); // a word of the start's log line
        // The second element lacks content, so loading stops there with one row, and the log line
        // says "in part".
        QTest::newRow("stops at a bad element")
            << QByteArray(
                   "\xEF\xBB\xBF[{\"content\":\"a\",\"type\":7},{\"type\":7},{\"content\":\"c\",\"type\":7}]\r\n")
            << 0 << 1 << "in part";
        // The first element is not an object, so nothing loads; the log line gives its position
        // among the elements.
        QTest::newRow("first element bad")
            << QByteArray("[1,{\"content\":\"c\",\"type\":7}]") << 0 << 0 << "element 1 of 2";
#ifndef _WIN32
        // Linux only: Windows has no mode that keeps the owner from reading a file (Wine keeps no ACLs),
        // and no socket that takes a file's name.
        QTest::newRow("no read permission")
            << QByteArray("\xEF\xBB\xBF[{\"content\":\"a\",\"type\":7}]\r\n") << 1 << 0 << "could not be read";
        QTest::newRow("socket") << QByteArray() << 2 << 0 << "could not be read";
#endif
        QTest::newRow("past the size limit")
            << QByteArray("[{\"content\":\"a\",\"type\":7}]") << 3 << 0 << "larger than 64 MiB";
    }
    void partlyOrNotLoadedLastJsonIsKeptAtClose() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, unreadable);
        QFETCH(int, rows);
        QFETCH(QString, logged);
        WindowFixture f;
        f.systemLanguageIndex = 0;
        const std::string original = bytes.toStdString();
#ifndef _WIN32
        int socketFd = -1;
        if (unreadable == 2) {
            // A Unix socket bound at last.json's path: the name exists but cannot be opened as a
            // file.
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(socketFd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = f.file("last.json");
            // sun_path has a fixed size, and the copy takes the terminating NUL too.
            QVERIFY(path.size() < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        } else {
            writeFile(f.file("last.json"), original);
        }
        if (unreadable == 1)
            QVERIFY(QFile::setPermissions(QString::fromStdString(f.file("last.json")), QFileDevice::WriteOwner));
#else
        writeFile(f.file("last.json"), original);
#endif
        if (unreadable == 3) // sparse: refused by its size, never read
            std::filesystem::resize_file(f.file("last.json"), platform::kMaxScriptFileBytes + 1);
#ifndef _WIN32
        std::optional<test::FilePermissionsApply> permissions; // root too meets the file's mode
        if (unreadable == 1)
            permissions.emplace();
        auto w = f.makeWindow();
        permissions.reset();
#else
        auto w = f.makeWindow();
#endif
        // Each row loads its expected number of rows and logs one line with the reason and the
        // .bak name.
        QCOMPARE(w->actionList().count(), rows);
        QStringList lines = logLines(*w);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(logged) && lines[0].contains(QStringLiteral("last.json.bak")), qPrintable(lines[0]));
        QVERIFY(!QFile::exists(QString::fromStdString(f.file("last.json.bak")))); // nothing moves before the close
        w->show();
        // Closing moves the old last.json to last.json.bak and then writes.
        QVERIFY(w->close());
#ifndef _WIN32
        if (unreadable == 2) {
            struct stat kept {};
            QCOMPARE(::lstat(f.file("last.json.bak").c_str(), &kept), 0);
            // The socket itself now sits at last.json.bak, so the old file was renamed there, not
            // copied.
            QVERIFY(S_ISSOCK(kept.st_mode));
            ::close(socketFd);
        } else
#endif
        if (unreadable == 3) {
            // The oversized file keeps its full size, with its original bytes at the start.
            QCOMPARE(std::filesystem::file_size(f.file("last.json.bak")), platform::kMaxScriptFileBytes + 1);
            QCOMPARE(readFile(f.file("last.json.bak")).substr(0, original.size()), original);
        } else {
            // The owner gets read permission back before the backup is read; the other rows
            // already have it.
            QFile::setPermissions(QString::fromStdString(f.file("last.json.bak")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(readFile(f.file("last.json.bak")), original);
        }
        // The close then writes the current list: three leading bytes, the script and CR LF.
        QCOMPARE(readFile(f.file("last.json")), "\xEF\xBB\xBF" + w->ReadListViewToJson() + "\r\n");
        QVERIFY(f.backupFailures.empty());
        lines = logLines(*w);
        // The last log line reports the rename.
        QVERIFY2(lines.last().contains(QStringLiteral("renamed")), qPrintable(lines.last()));
    }

    // When last.json.bak cannot be made, the close asks before it writes over last.json.
    void failedBackupAtCloseAsks_data() {
        // The answers, in order, to each question the close asks.
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("kept"); // last.json.bak holds the old last.json
        // KeepOpen leaves the window open and last.json untouched. CloseWithoutSaving closes and
        // writes nothing. ReplaceAnyway closes and writes over the old file, which is then lost.
        // Retry, once the folder is gone, renames the old file to last.json.bak and then writes.
        QTest::newRow("keep the window open") << QList<int>{int(BackupChoice::KeepOpen)} << false << false << false;
        QTest::newRow("close without saving")
            << QList<int>{int(BackupChoice::CloseWithoutSaving)} << true << false << false;
        QTest::newRow("replace anyway") << QList<int>{int(BackupChoice::ReplaceAnyway)} << true << true << false;
        QTest::newRow("retry once the place is free") << QList<int>{int(BackupChoice::Retry)} << true << true << true;
    }
    void failedBackupAtCloseAsks() {
        QFETCH(QList<int>, choices);
        QFETCH(bool, closed);
        QFETCH(bool, replaced);
        QFETCH(bool, kept);
        WindowFixture f;
        f.systemLanguageIndex = 0;
        for (int c : choices)
            f.backupChoices.push_back(static_cast<BackupChoice>(c));
        // The second element lacks content, so the start loads one row only and the close must
        // back the file up.
        const std::string original = "[{\"content\":\"a\",\"type\":7},{\"type\":7}]";
        writeFile(f.file("last.json"), original);
        // A folder that is not empty in last.json.bak's place: the file cannot be renamed onto it.
        const QString bak = QString::fromStdString(f.file("last.json.bak"));
        QVERIFY(QDir().mkpath(bak + QStringLiteral("/inner")));
        if (kept)
            f.onBackupFailure = [bak] { QDir(bak).removeRecursively(); };
        auto w = f.makeWindow();
        QCOMPARE(w->actionList().count(), 1);
        w->show();
        // close() returns whether the window closed.
        QCOMPARE(w->close(), closed);
        // Exactly one failure is reported, with a message, and it is logged once.
        QCOMPARE(f.backupFailures.size(), 1u);
        QVERIFY(!f.backupFailures.front().isEmpty());
        QCOMPARE(logLines(*w).filter(QStringLiteral("could not be renamed")).size(), 1);
        QCOMPARE(w->isVisible(), !closed);
        // A written last.json holds only the single row that loaded.
        const std::string saved = "\xEF\xBB\xBF[{\"content\":\"a\",\"type\":7}]\r\n";
        QCOMPARE(readFile(f.file("last.json")), replaced ? saved : original);
        if (kept)
            QCOMPARE(readFile(f.file("last.json.bak")), original);
        else
            QVERIFY(QFileInfo(bak).isDir());
    }
};

ZELVANE_SHELL_TEST(ActionListTest);
#include "action_list_test.moc"
