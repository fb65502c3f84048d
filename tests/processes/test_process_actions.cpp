// The window's two actions on fakes: the ticked rows, Open Location, and ending processes
// after the confirmation, with the identity checks made right before each act.
#include "process_test_support.h"

#include "widgets/themed_check_indicator.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>

using namespace zaruza;
using namespace zaruza::process_test;
using platform::testing::FakeProcess;

namespace {

// Matches the caption exactly and gives nullptr if there is none. The callers click the result
// straight away, so the captions they pass must equal those on the dialog.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Has the signature answer_dialog expects, so it can be passed directly as the answer.
void confirm(QDialog& dialog) { button(dialog, QStringLiteral("End Process"))->click(); }

}  // namespace

// The tests share one course: fill the fake table, open a window that scans it, tick rows, change
// the machine behind the window's back, then act. What the fakes recorded shows whether the action
// noticed the change.
class TestProcessActions : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Qt Test calls init() and cleanup() around every data row, so each row gets a new machine.
    // Windows are locals of the test and are gone before cleanup() takes the fake platform away.
    std::unique_ptr<FakeMachine> machine;

    // The creation time is derived from the pid: pid 30 gets 1,699,999,030. Adding the same pid
    // again with another time therefore stands for a reused pid, and adding it without one for a
    // replacement with an equal time.
    void add(Pid pid, const std::string& name, const std::string& exe = {}, std::function<void(FakeProcess&)> set = {})
    {
        FakeProcess p;
        p.info.pid = pid;
        p.info.name = name;
        p.info.createTime = 1'699'999'000.0 + pid;
        // Left unset when no path is given, which is how pid 32 in open_location comes to have no
        // executable path.
        if (!exe.empty())
            p.info.exe = exe;
        // Runs after the defaults are filled in, so a test can override or clear any of them, the
        // creation time included.
        if (set)
            set(p);
        machine->processes().add(p);
    }

    // Looks through the tables of all categories, since the process name decides which one holds
    // the row. It sets the indicator itself, so a protected row can be ticked too, which end()
    // needs.
    static void tick(ProcessManagerWindow& w, quint32 pid)
    {
        for (const QString& key : ProcessManagerWindow::CATEGORY_KEYS()) {
            const int row = w._find_row(w.table_for(key), pid);
            if (row >= 0) {
                w._indicator_from_row(key, row)->setChecked(true);
                return;
            }
        }
        // In this helper QFAIL records the failure and returns from the helper alone; the calling
        // test goes on.
        QFAIL("no row for the pid");
    }

private slots:
    // Runs once before all tests, because the windows need the program's assets in the current
    // folder.
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }
    void init() { machine = std::make_unique<FakeMachine>(); }
    void cleanup() { machine.reset(); }

    void selected_rows_in_table_order()
    {
        add(30, "zeta.exe");
        add(31, "alpha.exe");
        add(60, "mygame.exe");
        auto w = shown_window();
        QVERIFY(w);
        // The ticks are set in the order 30, 60, 31, but 60, 31, 30 is expected: the Gaming table
        // comes first, and alpha.exe stands above zeta.exe within the other. Returning rows in
        // tick order would fail.
        tick(*w, 30);
        tick(*w, 60);
        tick(*w, 31);
        w->search->setText(QStringLiteral("zeta"));  // hidden rows count too
        const QList<SelectedRow> rows = w->_selected_rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].key, QStringLiteral("Gaming"));
        QCOMPARE(rows[1].name, QStringLiteral("alpha.exe"));
        QCOMPARE(rows[1].row, 0);
        QCOMPARE(rows[2].pid, 30u);
        QCOMPARE(rows[2].create_time, std::optional<double>(1'699'999'030.0));
    }

    void open_location_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("path");  // what Explorer is given; empty: nothing started
        const QString one = QStringLiteral("Select exactly one process to open its file location.");
        const QString tool = QStringLiteral("C:\\Program Files\\My Tool\\tool.exe");
        const QString opened = QStringLiteral("File location opened.");
        QTest::newRow("none") << "" << QList<int>{} << one << "";
        // The limit of one process counts over all tables together, not for each table.
        QTest::newRow("two in different tables") << "" << QList<int>{30, 60} << one << "";
        // The filter hides pid 31, yet its tick still counts, so two are selected and nothing is
        // opened.
        QTest::newRow("hidden plus visible") << "filter" << QList<int>{30, 31} << one << "";
        QTest::newRow("hidden alone, path with blanks") << "filter" << QList<int>{31} << opened << tool;
        QTest::newRow("vanished") << "vanish" << QList<int>{30}
                                  << "Unable to open the file location: process 30 has ended"
                                  << "";
        QTest::newRow("denied path") << "deny" << QList<int>{30}
                                     << "Unable to open the file location: access denied to process 30"
                                     << "";
        QTest::newRow("empty path") << "" << QList<int>{32}
                                    << "Unable to open the file location: the system gives no executable path for "
                                       "process 32"
                                    << "";
        QTest::newRow("no explorer") << "no explorer" << QList<int>{31}
                                     << "Unable to open the file location: explorer.exe was not found"
                                     << "";
        // The pid now belongs to a process with another creation time and path. Opening that path
        // would show the user a file they did not pick.
        QTest::newRow("reused pid") << "reuse" << QList<int>{31}
                                    << "Unable to open the file location: process 31 is no longer the listed process"
                                    << "";
        // Pid and creation time still match here, so the name has to be part of the identity check
        // as well.
        QTest::newRow("renamed") << "rename" << QList<int>{31}
                                 << "Unable to open the file location: process 31 is no longer the listed process"
                                 << "";
        // With no time to compare, a reused pid could not be told apart, so the process is left
        // alone.
        QTest::newRow("listed without a creation time")
            << "untimed" << QList<int>{31}
            << "Unable to open the file location: the start time of process 31 is unknown, so it is left alone"
            << "";
    }

    void open_location()
    {
        QFETCH(QString, setup);
        QFETCH(QList<int>, ticks);
        QFETCH(QString, status);
        QFETCH(QString, path);
        add(30, "notepad.exe", "C:\\Windows\\notepad.exe");
        // This change is made before the scan so that the row itself is listed without a time. The
        // other changes come after the ticks, to fall between listing and acting.
        add(31, "tool.exe", "C:\\Program Files\\My Tool\\tool.exe", [&](FakeProcess& p) {
            if (setup == u"untimed")
                p.info.createTime.reset();
        });
        add(32, "nopath.exe");
        add(60, "mygame.exe", "D:\\Games\\mygame.exe");
        auto w = shown_window();
        QVERIFY(w);
        for (int pid : ticks)
            tick(*w, pid);
        // An if chain rather than a switch, since the setups are strings. Rows with an empty setup
        // match nothing and go on unchanged.
        if (setup == u"filter")
            w->search->setText(QStringLiteral("notepad"));
        else if (setup == u"vanish")
            machine->processes().end(30);
        else if (setup == u"deny")
            machine->processes().update(30, [](FakeProcess& p) { p.denyAccess = true; });
        else if (setup == u"no explorer")
            machine->fakes.launcher().failStarts(platform::Error::notFound("explorer.exe was not found", 2));
        else if (setup == u"reuse")
            add(31, "tool.exe", "C:\\Other\\tool.exe", [](FakeProcess& p) { p.info.createTime = 1'700'000'100.0; });
        else if (setup == u"rename")
            machine->processes().update(31, [](FakeProcess& p) { p.info.name = "other.exe"; });

        w->open_selected_location();
        QCOMPARE(w->status->text(), status);
        const auto starts = machine->fakes.launcher().starts();
        // A failed start is still recorded, so "no explorer" expects one attempt. In the other
        // refusals the launcher must not have been reached at all.
        if (path.isEmpty() || setup == u"no explorer") {
            QVERIFY(setup == u"no explorer" ? starts.size() == 1 : starts.empty());
            return;
        }
        QCOMPARE(starts.size(), std::size_t(1));
        QCOMPARE(starts[0].program, std::string("explorer.exe"));
        QVERIFY(starts[0].searchPath);
        // The switch and the path are separate arguments, and the path carries no quotes of its
        // own although it contains blanks.
        QCOMPARE(starts[0].argv, (std::vector<std::string>{"explorer.exe", "/select,", path.toStdString()}));
        // Row 2 is tool.exe: the table is sorted by name, with nopath.exe and notepad.exe above
        // it.
        QVERIFY(w->_indicator_from_row("User App", 2)->isChecked());  // ticks stay
    }

    void end_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QStringList>("calls");
        // The expected calls are compared in full and in order, so a surplus or missing step fails
        // as much as a wrong count.
        QTest::newRow("ends in time") << "" << 1 << QStringList{"open 30", "terminate 30", "wait 30 2000"};
        // Force is used only after the first wait has run out, and a second, shorter wait then
        // confirms the end. A process ended this way counts like any other.
        QTest::newRow("ignores terminate")
            << "ignore" << 1 << QStringList{"open 30", "terminate 30", "wait 30 2000", "kill 30", "wait 30 1000"};
        // The calls are the same as in the row above, but the process is still there, so the count
        // must come from the outcome and not from the requests made.
        QTest::newRow("survives kill") << "survive" << 0
                                       << QStringList{"open 30", "terminate 30", "wait 30 2000", "kill 30",
                                                      "wait 30 1000"};
        QTest::newRow("denied") << "deny" << 0 << QStringList{"open 30"};
        // Refused the end request, it is not forced either.
        QTest::newRow("end refused") << "refuse" << 0 << QStringList{"open 30", "terminate 30"};
        QTest::newRow("vanishes on open") << "vanish" << 0 << QStringList{"open 30"};
        // The identity is checked after opening and before terminating: the log stops at "open
        // 30", and the new owner of the pid is not touched.
        QTest::newRow("pid replaced") << "reuse" << 0 << QStringList{"open 30"};
        // The replacement has the same pid and the same creation time, so the name alone gives it
        // away.
        QTest::newRow("pid replaced within one clock tick") << "same tick" << 0 << QStringList{"open 30"};
        QTest::newRow("name now protected") << "protected" << 0 << QStringList{"open 30"};
        QTest::newRow("listed without a creation time") << "untimed" << 0 << QStringList{"open 30"};
        // A protected row cannot be ticked by hand; one ticked all the same is never ended.
        QTest::newRow("listed as protected") << "listed protected" << 0 << QStringList{"open 30"};
        // Listed as "Unknown", it is the process whose name the system still gives as empty.
        QTest::newRow("listed without a name")
            << "nameless" << 1 << QStringList{"open 30", "terminate 30", "wait 30 2000"};
        // The program's own pid is sorted out before anything is opened, hence the empty call
        // list.
        QTest::newRow("own pid") << "own" << 0 << QStringList{};
    }

    void end()
    {
        QFETCH(QString, setup);
        QFETCH(int, ended);
        QFETCH(QStringList, calls);
        add(30, setup == u"listed protected" ? "svchost.exe" : "tool.exe", {}, [&](FakeProcess& p) {
            if (setup == u"nameless")
                p.info.name = "";
            // To survive a kill the process has to ignore the terminate request first, otherwise
            // the kill would never be tried. So "survive" sets both flags.
            p.ignoresTerminate = setup == u"ignore" || setup == u"survive";
            p.survivesKill = setup == u"survive";
            p.denyAccess = setup == u"deny";
            p.outsideMachine = setup == u"refuse";
            p.vanishOnOpen = setup == u"vanish";
            if (setup == u"untimed")
                p.info.createTime.reset();
        });
        auto w = shown_window();
        QVERIFY(w);
        quint32 pid = 30;
        // The first scan is over and the timer is stopped, so a process added now would not appear
        // by itself; its row is put in through a snapshot made by hand.
        if (setup == u"own") {
            add(kOwnPid, "zaruza.exe");
            w->_apply_snapshot({entry(kOwnPid, "zaruza.exe")});
            pid = kOwnPid;
        }
        tick(*w, pid);
        // These replacements happen after the tick, so the window still holds the old name and
        // time and has to find out for itself.
        if (setup == u"reuse")
            add(30, "tool.exe", {}, [](FakeProcess& p) { p.info.createTime = 1'700'000'500.0; });
        else if (setup == u"same tick")
            add(30, "notepad.exe");
        else if (setup == u"protected")
            machine->processes().update(30, [](FakeProcess& p) { p.info.name = "svchost.exe"; });
        // Empties the log so that the comparison below covers just what end_selected does.
        machine->processes().clearCalls();
        std::atomic<int> scans{0};  // counted on the scan thread
        // Set while no scan is running, because the scan thread reads this function without a
        // lock. The count also starts after the window's first scan, so it covers the refresh
        // alone.
        machine->gate->on_snapshot = [&scans] { ++scans; };

        // Must be armed before end_selected, which does not return until its modal dialog is
        // answered. The timer fires inside the dialog's event loop.
        answer_dialog(confirm);
        w->end_selected();
        QCOMPARE(w->status->text(), QStringLiteral("Processes ended: %1").arg(ended));
        QStringList got;
        for (const std::string& call : machine->processes().calls())
            got.append(QString::fromStdString(call));
        QCOMPARE(got, calls);
        // The ticks are dropped even when nothing could be ended, unlike after a cancelled
        // confirmation.
        QVERIFY(w->_selected.isEmpty());
        TRY_COMPARE(scans.load(), 1);  // a refresh was asked for
        // The scan must be over before the hook is removed: it refers to the local counter, and
        // replacing it while the scan thread may call it would be a race.
        TRY_VERIFY(!w->_scan_busy);
        machine->gate->on_snapshot = nullptr;
    }

    void confirmation_names_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("names");
        // Five names is the most the dialog lists, and exactly five get no suffix. With eight, 8 -
        // 5 = 3 are left, giving "+ 3 more".
        QTest::newRow("five") << 5 << "app1.exe, app2.exe, app3.exe, app4.exe, app5.exe";
        QTest::newRow("eight") << 8 << "app1.exe, app2.exe, app3.exe, app4.exe, app5.exe + 3 more";
    }

    void confirmation_names()
    {
        QFETCH(int, count);
        QFETCH(QString, names);
        // With at most eight processes the numbers have one digit, so sorting by name and by
        // number gives the same order.
        for (int i = 1; i <= count; ++i)
            add(100 + i, "app" + std::to_string(i) + ".exe");
        auto w = shown_window();
        QVERIFY(w);
        for (int i = 1; i <= count; ++i)
            tick(*w, 100 + i);
        QString text;
        bool plain = false;
        answer_dialog(
            [&](QDialog& dialog) {
                // A process name comes from outside the program. QLabel detects rich text by
                // default, so a name containing markup would be rendered instead of shown as
                // written.
                plain = dialog.findChild<QLabel*>()->textFormat() == Qt::PlainText;
                QCOMPARE(dialog.windowTitle(), QStringLiteral("END PROCESSES"));
                QCOMPARE(dialog.minimumWidth(), 450);
                QVERIFY(dialog.isModal());
                confirm(dialog);
            },
            &text);
        w->end_selected();
        QCOMPARE(text, "End the selected processes?\n\n" + names);
        QVERIFY(plain);
        QCOMPARE(w->status->text(), QStringLiteral("Processes ended: %1").arg(count));  // all, not only five
    }

    void nothing_ends_without_confirmation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("dialog closed") << "close";
        QTest::newRow("window closed under the dialog") << "window";
    }

    void nothing_ends_without_confirmation()
    {
        QFETCH(QString, how);
        add(30, "tool.exe");
        auto w = shown_window();
        QVERIFY(w);
        tick(*w, 30);
        // A marker text: if it is still there at the end, the cancelled action did not touch the
        // status line.
        w->status->setText(QStringLiteral("before"));
        machine->processes().clearCalls();
        // The window is used through this pointer from here on, since w gives up ownership in the
        // "window" case and is null after that.
        ProcessManagerWindow* raw = w.get();
        QPointer<ProcessManagerWindow> alive;
        if (how == u"window")
            alive = w.release();  // a closed window releases itself
        answer_dialog([&](QDialog& dialog) {
            if (how == u"cancel")
                button(dialog, QStringLiteral("Cancel"))->click();
            else if (how == u"escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (how == u"close")
                dialog.close();
            else {
                // The window is closed first and the dialog confirmed afterwards, so even a yes
                // must end nothing once the window has been closed.
                raw->close();
                confirm(dialog);
            }
        });
        raw->end_selected();
        // Not even an "open" may be logged: processes are left alone until the confirmation is
        // given.
        QVERIFY(machine->processes().calls().empty());
        QVERIFY(machine->processes().isAlive(30));
        if (how == u"window") {
            // The QPointer turns null when the window is deleted. The test leaves after that,
            // because raw must not be read any more.
            TRY_VERIFY(!alive);
            return;
        }
        QCOMPARE(raw->status->text(), QStringLiteral("before"));
        // The tick survives a refusal, so the user can try again without selecting anew.
        QCOMPARE(raw->_selected, QSet<quint32>{30});
    }

    void nothing_ticked()
    {
        add(30, "tool.exe");
        auto w = shown_window();
        QVERIFY(w);
        // Should a dialog come up after all, it is rejected and counted, so the test fails on the
        // count instead of hanging in end_selected.
        DialogRefuser dialogs;
        w->end_selected();  // no confirmation: nothing is ticked
        QCOMPARE(dialogs.refused(), 0);
        QCOMPARE(w->status->text(), QStringLiteral("Select at least one process that can be closed."));
        QVERIFY(machine->processes().calls().empty());
    }
};

// Real widgets and dialogs are shown here, so the main has to create a full QApplication.
QTEST_MAIN(TestProcessActions)
#include "test_process_actions.moc"
