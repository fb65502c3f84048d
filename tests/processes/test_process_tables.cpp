// The category tables: a snapshot merged in place, ticks, figures, filter and row clicks.
#include "process_test_support.h"

#include "widgets/themed_check_indicator.h"

#include <QLineEdit>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::process_test;

// Most tests hand snapshots to _apply_snapshot themselves, so the merge is checked without threads
// or timing. The fake machine matters where a click or an ending asks the system about a process.
class TestProcessTables : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeMachine> machine;

    static QTableWidget* table(ProcessManagerWindow& w, const char* key)
    {
        return w.table_for(QString::fromLatin1(key));
    }

    // Clicks the box as a user would, so a second call on the same pid takes the tick away again.
    // A failed check ends only this helper, and the test function that called it goes on.
    static void tick(ProcessManagerWindow& w, const char* key, quint32 pid)
    {
        const int row = w._find_row(table(w, key), pid);
        QVERIFY(row >= 0);
        w._indicator_from_row(QString::fromLatin1(key), row)->click();
    }

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }
    void init() { machine = std::make_unique<FakeMachine>(); }
    void cleanup() { machine.reset(); }

    void rows_keep_their_places()
    {
        auto w = shown_window();
        QVERIFY(w);
        // The entries come unsorted on purpose. Rows added by one merge are put in name order
        // without regard to case, which sets B.exe after both spellings of a.exe.
        w->_apply_snapshot({entry(40, "B.exe"), entry(30, "A.exe"), entry(50, "a.exe"), entry(10, "svchost.exe"),
                            entry(60, "steamwebhelper.exe")});
        QCOMPARE(row_names(table(*w, "User App")), (QStringList{"A.exe", "a.exe", "B.exe"}));
        QCOMPARE(row_names(table(*w, "Protected")), QStringList{"svchost.exe"});
        QCOMPARE(row_names(table(*w, "Gaming")), QStringList{"steamwebhelper.exe"});
        QCOMPARE(w->status->text(), QStringLiteral("Active processes: 5  •  Selected: 0"));
        // The pid is the identity; the creation time rides along.
        QTableWidgetItem* name = table(*w, "User App")->item(0, 1);
        // Column 1 carries the pid that _find_row and the ticks rely on. Rows move and names
        // change, so neither can identify a process.
        QCOMPARE(name->data(Qt::UserRole).toUInt(), 30u);
        QCOMPARE(name->data(ProcessManagerWindow::CREATE_TIME_ROLE).toDouble(), 1'699'999'000.0);
        // Protected rows cannot be ticked.
        QVERIFY(!w->_indicator_from_row("Protected", 0)->isEnabled());
        QVERIFY(w->_indicator_from_row("User App", 0)->isEnabled());

        // A late arrival goes to the end even though it sorts first; a renamed process
        // keeps its row; a vanished one loses it.
        tick(*w, "User App", 40);
        // Pids 50 and 60 are missing and lose their rows. B2.exe moves up from the third row to
        // the second only because a.exe above it is gone, and 70 is appended.
        w->_apply_snapshot(
            {entry(40, "B2.exe"), entry(30, "A.exe"), entry(70, "0first.exe"), entry(10, "svchost.exe")});
        QCOMPARE(row_names(table(*w, "User App")), (QStringList{"A.exe", "B2.exe", "0first.exe"}));
        QCOMPARE(row_names(table(*w, "Gaming")), QStringList{});
        // The tick is kept by pid, so it follows the process through both the new name and the new
        // row number.
        QCOMPARE(w->_selected, QSet<quint32>{40});
        QVERIFY(w->_indicator_from_row("User App", 1)->isChecked());
        QCOMPARE(w->status->text(), QStringLiteral("Active processes: 4  •  Selected: 1"));
    }

    void ticks_through_category_changes()
    {
        auto w = shown_window();
        QVERIFY(w);
        // All three begin in the same table, so the next merge can move two of them out while the
        // third stays put.
        w->_apply_snapshot({entry(30, "tool.exe"), entry(31, "other.exe"), entry(32, "third.exe")});
        tick(*w, "User App", 30);
        tick(*w, "User App", 31);
        QCOMPARE(w->_selected, (QSet<quint32>{30, 31}));
        // 30 is renamed into Gaming and keeps its tick; 31 becomes protected and loses it.
        w->_apply_snapshot({entry(30, "toolgame.exe"), entry(31, "nvcontainer.exe"), entry(32, "third.exe")});
        // A new name can mean a new category. The row then leaves its old table and is made anew
        // in the other one, so its tick has to be carried over.
        QCOMPARE(row_names(table(*w, "Gaming")), QStringList{"toolgame.exe"});
        QCOMPARE(row_names(table(*w, "Protected")), QStringList{"nvcontainer.exe"});
        QVERIFY(w->_indicator_from_row("Gaming", 0)->isChecked());
        ThemedCheckIndicator* now_protected = w->_indicator_from_row("Protected", 0);
        QVERIFY(now_protected);
        QVERIFY(!now_protected->isChecked() && !now_protected->isEnabled());
        // Clearing the box is not enough: the pid must leave the tick set too, or a later ending
        // would still include the protected process.
        QCOMPARE(w->_selected, QSet<quint32>{30});
        // An emptied tick set unticks everything at the next merge.
        w->_selected.clear();
        w->_apply_snapshot({entry(30, "toolgame.exe"), entry(32, "third.exe")});
        QVERIFY(!w->_indicator_from_row("Gaming", 0)->isChecked());
        // An empty snapshot removes every row.
        w->_apply_snapshot({});
        // The process tables are checked one by one, since a row left behind in any of them would
        // not show in the status count.
        for (QTableWidget* t : w->_all_tables())
            QCOMPARE(t->rowCount(), 0);
        QCOMPARE(w->status->text(), QStringLiteral("Active processes: 0  •  Selected: 0"));
    }

    // A ticked pid that the next snapshot lists with another creation time belongs to a new
    // process: the tick does not pass to it, whatever table it lands in.
    void ticks_stay_with_their_process_data()
    {
        QTest::addColumn<QString>("name");  // of the pid in the next snapshot
        QTest::addColumn<double>("later");  // seconds its creation time moved
        QTest::addColumn<QString>("key");  // the table that lists it then
        QTest::addColumn<bool>("was_timed");  // the ticked row had a creation time
        QTest::addColumn<bool>("now_timed");  // the next snapshot gives one
        QTest::addColumn<bool>("ticked");
        // Name, creation time and table are unchanged, so this is the one case that keeps the
        // tick.
        QTest::newRow("the same process") << "Spotify.exe" << 0.0 << "User App" << true << true << true;
        QTest::newRow("another process, another name") << "notepad.exe" << 5.0 << "User App" << true << true << false;
        // The name alone proves nothing. Half a second between the creation times is enough to
        // make it another process.
        QTest::newRow("another process, the same name") << "Spotify.exe" << 0.5 << "User App" << true << true << false;
        // Moving to another table keeps a tick only if the process is the same; with another
        // creation time the move must not carry it along.
        QTest::newRow("another process in another table") << "toolgame.exe" << 5.0 << "Gaming" << true << true << false;
        // A creation time on one side only cannot show it is the same process.
        QTest::newRow("its creation time now unknown") << "Spotify.exe" << 0.0 << "User App" << true << false << false;
        QTest::newRow("its creation time known only now")
            << "Spotify.exe" << 0.0 << "User App" << false << true << false;
    }
    void ticks_stay_with_their_process()
    {
        QFETCH(QString, name);
        QFETCH(double, later);
        QFETCH(QString, key);
        QFETCH(bool, was_timed);
        QFETCH(bool, now_timed);
        QFETCH(bool, ticked);
        auto w = shown_window();
        QVERIFY(w);
        ProcessSnapshotEntry first = entry(1600, "Spotify.exe");
        // Taking the time away before the first merge leaves the ticked row with nothing to
        // compare later.
        if (!was_timed)
            first.create_time.reset();
        w->_apply_snapshot({first, entry(31, "other.exe")});
        tick(*w, "User App", 1600);
        // Confirms that the tick was really set. Otherwise the cases that expect no tick would
        // pass without testing anything.
        QCOMPARE(w->_selected, QSet<quint32>{1600});
        // The entry starts with the same creation time as the first one, so the shift alone
        // decides whether it is the same process.
        ProcessSnapshotEntry next = entry(1600, name);
        *next.create_time += later;
        // The time is removed only after the shift, because adding to it needs a value to be
        // there.
        if (!now_timed)
            next.create_time.reset();
        w->_apply_snapshot({next, entry(31, "other.exe")});
        // The pid is listed in either case: a new process gets its row, only without the old one's
        // tick.
        const int row = w->_find_row(w->table_for(key), 1600);
        QVERIFY(row >= 0);
        QCOMPARE(w->_indicator_from_row(key, row)->isChecked(), ticked);
        QCOMPARE(w->_selected.contains(1600), ticked);
        QCOMPARE(w->status->text(), QStringLiteral("Active processes: 2  •  Selected: %1").arg(ticked ? 1 : 0));
        // The lost tick must also count for nothing when ending. The refuser shows that no
        // question was asked, and the empty call list that the system was not told to do anything.
        if (!ticked) {
            DialogRefuser dialogs;
            w->end_selected();  // nothing left to end, so no confirmation either
            QCOMPARE(dialogs.refused(), 0);
            QCOMPARE(w->status->text(), QStringLiteral("Select at least one process that can be closed."));
            QVERIFY(machine->processes().calls().empty());
        }
    }

    void figures_data()
    {
        QTest::addColumn<double>("cpu");
        QTest::addColumn<double>("rss");
        QTest::addColumn<QString>("cpu_text");
        QTest::addColumn<QString>("ram_text");
        // Half a megabyte lies exactly between 0 and 1 and goes to the even 0.
        QTest::newRow("zero") << 0.0 << 0.5 << "0.0%"
                              << "0 MB";
        // Both values are exact in binary and so are true ties: 0.25 goes to 0.2 and 2.5 to 2.
        // Rounding halves up would give 0.3 and 3.
        QTest::newRow("halves to even") << 0.25 << 2.5 << "0.2%"
                                        << "2 MB";
        // The unit is chosen before rounding. 1023.6 is below 1024 and stays in MB, although it is
        // then shown as 1024.
        QTest::newRow("below the switch") << 3.14159 << 1023.6 << "3.1%"
                                          << "1024 MB";
        QTest::newRow("at the switch") << 100.0 << 1024.0 << "100.0%"
                                       << "1.0 GB";
        // 12.35 is stored a little below its decimal value and so gives 12.3. 2047.99 divided by
        // 1024 is just under 2 and is shown as 2.0.
        QTest::newRow("gigabytes rounded") << 12.35 << 2047.99 << "12.3%"
                                           << "2.0 GB";
    }

    void figures()
    {
        QFETCH(double, cpu);
        QFETCH(double, rss);
        QFETCH(QString, cpu_text);
        QFETCH(QString, ram_text);
        // Set before the window exists, so that everything it formats has the chance to pick up
        // the comma.
        QLocale::setDefault(QLocale(QLocale::German));  // a decimal comma must not leak in
        auto w = shown_window();
        QVERIFY(w);
        w->_apply_snapshot({entry(30, "tool.exe", cpu, rss)});
        QTableWidget* t = table(*w, "User App");
        QCOMPARE(t->item(0, 2)->text(), cpu_text);
        QCOMPARE(t->item(0, 3)->text(), ram_text);
        QCOMPARE(t->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // The default locale belongs to the whole program, so it is put back for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    void filter_keeps_hidden_ticks()
    {
        auto w = shown_window();
        QVERIFY(w);
        w->_apply_snapshot({entry(30, "chrome.exe"), entry(31, "Chrome Helper.exe"), entry(32, "notepad.exe"),
                            entry(33, "steamchrome.exe")});
        // Ticked while still visible; the filter set next hides this very row.
        tick(*w, "User App", 32);
        // The spaces around the word and its capitals must not matter, so both chrome names in
        // this table match.
        w->search->setText(QStringLiteral("  CHROME "));
        QTableWidget* apps = table(*w, "User App");
        QVERIFY(!apps->isRowHidden(0) && !apps->isRowHidden(1));
        // Notepad sorts last of the three and therefore has row 2.
        QVERIFY(apps->isRowHidden(2));
        // The filter covers the other tables as well, and matches in the middle of a name.
        QVERIFY(!table(*w, "Gaming")->isRowHidden(0));
        // Merges keep the filter and the hidden tick.
        w->_apply_snapshot({entry(30, "chrome.exe"), entry(31, "Chrome Helper.exe"), entry(32, "notepad.exe")});
        QVERIFY(apps->isRowHidden(2));
        // The counts take in hidden rows: three processes are active and the hidden notepad is
        // still selected.
        QCOMPARE(w->status->text(), QStringLiteral("Active processes: 3  •  Selected: 1"));
        // Text made only of spaces counts as no filter; taken literally it would hide every name
        // without three spaces in it.
        w->search->setText(QStringLiteral("   "));
        QVERIFY(!apps->isRowHidden(2));
    }

    void clicks_on_rows()
    {
        // These go into the machine and not into a snapshot, because a click asks the system again
        // what the pid is now.
        machine->add(30, "tool.exe");
        machine->add(31, "nvcontainer.exe");
        machine->add(32, "gone.exe");
        machine->add(33, "renamed.exe");
        auto w = shown_window();
        QVERIFY(w);
        QCOMPARE(row_names(table(*w, "User App")), (QStringList{"gone.exe", "renamed.exe", "tool.exe"}));
        QCOMPARE(row_names(table(*w, "Protected")), QStringList{"nvcontainer.exe"});
        // Clicks a cell and tells whether the tick changed. The row is looked up by pid each time,
        // and the table must still list that pid.
        const auto flips = [&](const char* key, quint32 pid, int col) {
            const int row = w->_find_row(table(*w, key), pid);
            const bool before = w->_indicator_from_row(key, row)->isChecked();
            w->_process_cell_clicked(key, row, col);
            return w->_indicator_from_row(key, row)->isChecked() != before;
        };
        QVERIFY(flips("User App", 30, 2));  // the CPU figure
        QCOMPARE(w->status->text(), QStringLiteral("Active processes: 4  •  Selected: 1"));
        // This second click takes the first tick away, so no tick is set when the refusals below
        // begin.
        QVERIFY(flips("User App", 30, 1));
        QVERIFY(!flips("User App", 30, 0));  // beside the tick box
        QVERIFY(!flips("Protected", 31, 1));
        // The process ends without a refresh, so its row is still there to be clicked and only the
        // new lookup can tell that it is gone.
        machine->processes().end(32);
        QVERIFY(!flips("User App", 32, 1));  // ended a moment ago
        // The table still shows the old, harmless name. The click must go by the current one, or a
        // protected process could be ticked.
        machine->processes().update(33, [](platform::testing::FakeProcess& p) { p.info.name = "svchost.exe"; });
        QVERIFY(!flips("User App", 33, 3));  // the pid now names a protected process
        // A process that can no longer be read cannot be checked, so the click changes nothing
        // even though its name is unchanged.
        machine->processes().update(30, [](platform::testing::FakeProcess& p) { p.denyAccess = true; });
        QVERIFY(!flips("User App", 30, 1));
        QVERIFY(w->_selected.isEmpty());
    }

    void late_snapshot_is_dropped()
    {
        auto w = shown_window();
        QVERIFY(w);
        w->_apply_snapshot({entry(30, "tool.exe")});
        w->hide();
        // An empty snapshot would remove the row if it were merged, so the count of 1 proves that
        // a hidden window ignores it.
        w->_apply_snapshot({});
        QCOMPARE(table(*w, "User App")->rowCount(), 1);
        w->show();
        // Showing the window can start a scan, and the machine has no processes. Its delivery is
        // let through first, so that it cannot remove the row that is put back next.
        TRY_VERIFY(!w->_scan_busy);
        QCoreApplication::processEvents();
        w->_apply_snapshot({entry(30, "tool.exe")});
        // The window deletes itself after closing, so the owning pointer must let go or it would
        // be deleted twice. The guarded pointer turns null when that happens.
        QPointer<ProcessManagerWindow> closing = w.release();  // it releases itself once closed
        QTableWidget* apps = table(*closing, "User App");
        closing->close();
        closing->_apply_snapshot({});
        // The deletion waits for the event loop, so the table can still be read here. The retry
        // below runs the loop and sees the window go.
        QCOMPARE(apps->rowCount(), 1);
        TRY_VERIFY(!closing);
    }
};

QTEST_MAIN(TestProcessTables)
#include "test_process_tables.moc"
