// The process window on real processes: this host (read only: listing, CPU figures, the path
// lookup, ending refused) and a temporary simulated machine (ending and Explorer allowed for
// processes whose executable lies inside it). Only children of this test are acted on.
#include "../tools/seed_machine.h"
#include "process_test_support.h"

#include "../tools/child_process.h"
#include "../tools/stand_in_tools.h"
#include "platform/filesystem.h"
#include "platform/sim/sim_machine.h"
#include "widgets/themed_check_indicator.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using namespace zaruza;
using namespace zaruza::process_test;

namespace {

// The key of the table that lists the pid, or an empty text.
QString table_of(ProcessManagerWindow& w, pid_t pid)
{
    // Tables are searched in the order of the category keys and the first hit wins. A negative row
    // from _find_row means the pid is not in that table.
    for (const QString& key : ProcessManagerWindow::CATEGORY_KEYS())
        if (w._find_row(w.table_for(key), static_cast<quint32>(pid)) >= 0)
            return key;
    return {};
}

bool tick(ProcessManagerWindow& w, pid_t pid)
{
    // The table is looked up afresh on each call, since a later scan can move or drop the row. An
    // unlisted pid gives false, so the caller's QVERIFY fails before a negative row is used.
    const QString key = table_of(w, pid);
    if (key.isEmpty())
        return false;
    // The state is set rather than toggled, so ticking a row that is already ticked leaves it
    // ticked. Reading it back tells the caller whether the tick was taken.
    ThemedCheckIndicator* indicator = w._indicator_from_row(key, w._find_row(w.table_for(key), pid));
    indicator->setChecked(true);
    return indicator->isChecked();
}

// Refreshes until the window lists the pid (a process can start between two listings).
bool wait_listed(ProcessManagerWindow& w, pid_t pid)
{
    // Every poll asks for a refresh, because a single scan could have listed the processes just
    // before the child appeared. A refresh only starts a scan, so its rows usually show up in a
    // later poll.
    return wait_until([&] {
        w.refresh_processes();
        return !table_of(w, pid).isEmpty();
    });
}

}  // namespace

class TestProcessMachines : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }

    void host_is_read_only()
    {
        // A default mode gives the real host. The scope is declared before the window, so the
        // window is destroyed while this platform is still installed.
        platform::ScopedPlatform scope(platform::makePlatform(platform::BackendMode{}));
        ChildProcess helper(dir.filePath("host"), "steamwebhelper.exe");
        // The busy argument keeps this child using CPU; an idle child could stay at 0.0% and the
        // wait for its figure below would run out.
        ChildProcess tool(dir.filePath("host"), "MyTool.exe", {"--busy"});
        QVERIFY(helper.waitReady() && tool.waitReady());
        auto w = shown_window();
        QVERIFY(w);
        QVERIFY(wait_listed(*w, tool.pid()) && wait_listed(*w, helper.pid()));
        QCOMPARE(table_of(*w, helper.pid()), QStringLiteral("Gaming"));
        QCOMPARE(table_of(*w, tool.pid()), QStringLiteral("User App"));
        // The window leaves the program's own process out, and here that is the test itself.
        QVERIFY(table_of(*w, ::getpid()).isEmpty());
        QTableWidget* apps = w->table_for("User App");
        // A share needs two samples of the same pid. The first listing has no earlier one and
        // shows 0.0%, so refreshes go on until a later scan can measure a difference.
        QVERIFY(wait_until([&] {
            w->refresh_processes();
            const int row = w->_find_row(apps, tool.pid());
            return row >= 0 && apps->item(row, 2)->text() != u"0.0%";
        }));
        QCOMPARE(QString::fromStdString(platform::current()->processes->processName(tool.pid()).value_or("")),
                 QStringLiteral("MyTool.exe"));

        // Ending is refused on the host: nothing ends, the count says so.
        QVERIFY(tick(*w, tool.pid()));
        // The answer is arranged first because the confirmation opens inside end_selected, which
        // does not return until it is closed.
        answer_dialog([](QDialog& dialog) { dialog.accept(); });
        w->end_selected();
        QCOMPARE(w->status->text(), QStringLiteral("Processes ended: 0"));
        QVERIFY(tool.outlives_signals_so_far());

        // The path lookup is real; Explorer is normally missing here.
        if (QStandardPaths::findExecutable(QStringLiteral("explorer.exe")).isEmpty()) {
            // Ticking again is harmless if the tick survived the refused ending, and restores it
            // if not.
            QVERIFY(tick(*w, tool.pid()));
            w->open_selected_location();
            QVERIFY2(w->status->text().startsWith(QStringLiteral("Unable to open the file location: ")),
                     qPrintable(w->status->text()));
        }
        tool.stop();
        QCOMPARE(platform::current()->processes->processName(tool.pid()).kind(), platform::ErrorKind::NotFound);
    }

    void simulated_machine_ends_and_opens()
    {
        const QString root_folder = dir.filePath("machine");
        const QString seeded = seedSimMachine(root_folder);
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        // The checked form of the root serves both as the machine's root and as the base of the
        // paths built below, so the two agree.
        auto checked = platform::SimMachine::checkRoot(root_folder.toStdString());
        QVERIFY(checked.ok());
        const QString root = QString::fromStdString(*checked);
        platform::BackendMode mode;
        mode.kind = platform::BackendMode::Kind::Simulated;
        mode.simRoot = *checked;
        platform::ScopedPlatform scope(platform::makePlatform(mode));

        // The children must lie under the simulated root, or the machine would refuse to end them
        // as the host does.
        const QString apps = root + "/C/Tools";
        ChildProcess plain(apps, "Worker.exe");
        // This child ignores the termination request, so the count of 2 below also covers a
        // process that does not leave when asked.
        ChildProcess stubborn(apps, "Stubborn.exe", {"--ignore-term"});
        ChildProcess viewer(apps, "Viewer One.exe");
        QVERIFY(plain.waitReady() && stubborn.waitReady() && viewer.waitReady());
        auto w = shown_window();
        QVERIFY(w);
        QVERIFY(wait_listed(*w, plain.pid()) && wait_listed(*w, stubborn.pid()) && wait_listed(*w, viewer.pid()));
        // No scan may be under way here, or its merge could change rows between the ticks and the
        // ending.
        TRY_VERIFY(!w->_scan_busy);

        QVERIFY(tick(*w, plain.pid()) && tick(*w, stubborn.pid()));
        answer_dialog([](QDialog& dialog) { dialog.accept(); });
        w->end_selected();
        QCOMPARE(w->status->text(), QStringLiteral("Processes ended: 2"));
        QVERIFY(!plain.running() && !stubborn.running());
        // The unticked neighbour from the same folder must survive.
        QVERIFY(viewer.running());

        TRY_VERIFY(!w->_scan_busy);
        QCoreApplication::processEvents();
        // Ticks are cleared by pid first; the next merge then unticks the rows. The loop below
        // unticks any row still selected, which leaves the viewer as the only ticked one.
        w->_selected.clear();
        QVERIFY(wait_listed(*w, viewer.pid()));
        TRY_VERIFY(!w->_scan_busy);
        QCoreApplication::processEvents();
        for (const SelectedRow& row : w->_selected_rows())
            w->_indicator_from_row(row.key, row.row)->setChecked(false);
        QVERIFY(tick(*w, viewer.pid()));
        w->open_selected_location();
        QCOMPARE(w->status->text(), QStringLiteral("File location opened."));
        // Explorer is given the path as the simulated machine names it, not the host path of the
        // executable.
        const std::string expected = platform::current()->files->fromHost(viewer.exe().toStdString());
        TRY_COMPARE(readStandInCalls(root + "/bin").size(), 1);
        const QList<QByteArray> call = readStandInCalls(root + "/bin").front();
        QCOMPARE(call, (QList<QByteArray>{"explorer.exe", "/select,", QByteArray::fromStdString(expected)}));
    }
};

QTEST_MAIN(TestProcessMachines)
#include "test_process_machines.moc"
