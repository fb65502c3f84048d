// The process snapshot: classification of names, CPU shares, fallbacks, the processes a scan
// leaves out, and a scan that is stopped or fails.
#include "../tools/one_cpu.h"
#include "process_test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::process_test;

namespace {

// The age of a console the system gives 0 as its creation time, as for one it cannot date.
constexpr double ZERO_TIME = -2.0;

}  // namespace

class TestProcessScan : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Each test gets a new machine. Windows are local to the test functions, so they are gone
    // before cleanup takes the machine away.
    std::unique_ptr<FakeMachine> machine;

    // Calls the scan body directly and returns its outcome, with no thread, signal or table in
    // between. Without earlier samples every process has a CPU share of 0.
    ProcessScanOutcome scan(ProcessManagerWindow& window, const CpuSamples& previous = {})
    {
        return window._scan_snapshot(previous, QStringLiteral("eng"), platform::current());
    }

    // The pointer leads into the outcome's own snapshot, so it is valid only while that outcome
    // lives. Null means the scan left the pid out.
    static const ProcessSnapshotEntry* find(const ProcessScanOutcome& outcome, quint32 pid)
    {
        for (const ProcessSnapshotEntry& e : outcome.snapshot)
            if (e.pid == pid)
                return &e;
        return nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }
    void init() { machine = std::make_unique<FakeMachine>(); }
    void cleanup() { machine.reset(); }

    void classify_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("is_protected");
        // Case does not matter when a name is compared with the list.
        QTest::newRow("listed name in capitals") << "STEAM.EXE"
                                                 << "Protected" << true;
        // The list needs the whole name to match: steam.exe is on it, this longer name is not, so
        // the gaming words decide.
        QTest::newRow("gaming word") << "steamwebhelper.exe"
                                     << "Gaming" << false;
        QTest::newRow("prefix whatever follows") << "nvim.exe"
                                                 << "Protected" << true;
        QTest::newRow("later prefix") << "IntelliJ.exe"
                                      << "Protected" << true;
        // Gaming words are found anywhere in the name, without regard to word boundaries, so an
        // unrelated program can land in this table.
        QTest::newRow("anti-cheat word inside a word") << "beacon.exe"
                                                       << "Gaming" << false;
        // Protection is decided before the gaming words are tried. In the other order this process
        // would become one the user can tick.
        QTest::newRow("listed before its gaming word") << "gameinputsvc.exe"
                                                       << "Protected" << true;
        QTest::newRow("prefix only at the start") << "myvgc.exe"
                                                  << "Gaming" << false;
        QTest::newRow("no word") << "notepad.exe"
                                 << "User App" << false;
        QTest::newRow("listed without extension") << "System"
                                                  << "Protected" << true;
        QTest::newRow("empty") << ""
                               << "User App" << false;
        // A null text must behave like an empty one and fall through to the default category.
        QTest::newRow("null") << QString() << "User App" << false;
    }

    void classify()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(bool, is_protected);
        const auto [got_category, got_protected] = ProcessManagerWindow::_classify(name);
        QCOMPARE(got_category, category);
        QCOMPARE(got_protected, is_protected);
        // The sizes are fixed here so that an entry lost or added by accident fails the test; a
        // deliberate change to either list has to update its number.
        QCOMPARE(ProcessManagerWindow::PROTECTED_EXACT().size(), 30);
        QCOMPARE(ProcessManagerWindow::PROTECTED_PREFIXES().size(), 14);
    }

    void cpu_share_data()
    {
        QTest::addColumn<unsigned>("cpus");
        QTest::addColumn<double>("before");  // CPU seconds at the previous scan; < 0: none
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("share");
        // Two CPU seconds used in one second of time is 200% of one CPU; spread over eight it is
        // 25%.
        QTest::newRow("two of eight busy") << 8u << 10.0 << 12.0 << 1.0 << 25.0;
        // A total that fell from 10 to 3 cannot belong to the same process, so the negative
        // difference counts as 0.
        QTest::newRow("reused pid") << 8u << 10.0 << 3.0 << 1.0 << 0.0;
        // Five CPU seconds within one second on one CPU would come to 500%, which is cut to 100%.
        QTest::newRow("clamped") << 1u << 0.0 << 5.0 << 1.0 << 100.0;
        // Zero CPUs must not become a divisor. Counted as one, half a second of work in one second
        // gives 50%.
        QTest::newRow("unknown count is one") << 0u << 0.0 << 0.5 << 1.0 << 50.0;
        QTest::newRow("no earlier sample") << 8u << -1.0 << 12.0 << 1.0 << 0.0;
        // With no time between the samples there is nothing to divide by, so the share is 0 even
        // though the CPU time grew.
        QTest::newRow("no time passed") << 8u << 10.0 << 12.0 << 0.0 << 0.0;
    }

    void cpu_share()
    {
        QFETCH(unsigned, cpus);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(double, elapsed);
        QFETCH(double, share);
        machine->processes().setLogicalCpuCount(cpus);
        ProcessInfo info;
        info.pid = 300;
        info.name = "render.exe";
        // Splitting the total between user and system time shows that the scan adds both. The
        // quarters of these values are exact in binary, so the sum can be compared without a
        // tolerance.
        info.userSeconds = after * 0.75;
        info.systemSeconds = after * 0.25;
        machine->processes().add(info);
        // The fake clock stands still between this reading and the scan, so the elapsed time is
        // what the row says and the new sample must carry this same value.
        const double now = platform::current()->clock->perfCounter();
        CpuSamples previous;
        // A negative value leaves the map empty, which is how a process seen for the first time
        // looks to the scan.
        if (before >= 0)
            previous[300] = {before, now - elapsed};
        ProcessManagerWindow window(nullptr);
        const ProcessScanOutcome outcome = scan(window, previous);
        QCOMPARE(outcome.kind, ProcessScanOutcome::Kind::Ready);
        QVERIFY(find(outcome, 300));
        QCOMPARE(find(outcome, 300)->cpu, share);
        // The new samples carry this scan's counter reading.
        QCOMPARE(outcome.samples.at(300), std::make_pair(after, now));
    }

    void fallbacks_and_left_out()
    {
        ProcessInfo bare;  // nothing readable but the pid
        bare.pid = 200;
        machine->processes().add(bare);
        ProcessInfo empty_name;
        empty_name.pid = 201;
        empty_name.name = "";
        // 3 MB and 512 KB make 3.5 MB, which shows that the figure is in units of 1024 * 1024
        // bytes and keeps its fraction.
        empty_name.residentBytes = 3 * 1024 * 1024 + 512 * 1024;
        machine->processes().add(empty_name);
        machine->add(kOwnPid, "zaruza.exe");
        machine->add(0, "System Idle Process");
        machine->add(4, "System");
        // The name is UTF-8 with markup in it. It must arrive decoded, and with its tags as plain
        // characters.
        machine->add(202, "Caf\xc3\xa9 <b>bold</b>.exe");

        ProcessManagerWindow window(nullptr);
        const ProcessScanOutcome outcome = scan(window);
        QCOMPARE(outcome.kind, ProcessScanOutcome::Kind::Ready);
        QList<quint32> pids;
        for (const ProcessSnapshotEntry& e : outcome.snapshot)
            pids.append(e.pid);
        QCOMPARE(pids, (QList<quint32>{4, 200, 201, 202}));  // enumeration order, own and idle left out
        const ProcessSnapshotEntry* unknown = find(outcome, 200);
        QCOMPARE(unknown->name, QStringLiteral("Unknown"));
        QCOMPARE(unknown->category, QStringLiteral("User App"));
        QCOMPARE(unknown->rss, 0.0);
        QCOMPARE(unknown->cpu, 0.0);
        QCOMPARE(find(outcome, 201)->name, QStringLiteral("Unknown"));
        QCOMPARE(find(outcome, 201)->rss, 3.5);
        QVERIFY(find(outcome, 4)->is_protected);
        QCOMPARE(find(outcome, 202)->name, QStringLiteral("Café <b>bold</b>.exe"));
        // One sample for each listed process: the two left out leave none, while a process with
        // unreadable times still has one.
        QCOMPARE(outcome.samples.size(), std::size_t(4));
    }

    void consoles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("age");  // -1: no creation time; ZERO_TIME: a creation time of 0
        QTest::addColumn<QList<int>>("chain");  // parent, grandparent, ...; the last is not a process
        QTest::addColumn<bool>("listed");
        // The chains hold int, so the program's pid is taken as one here.
        const int own = kOwnPid;
        QTest::newRow("young") << "conhost.exe" << 0.5 << QList<int>{999} << false;
        QTest::newRow("old, unrelated") << "conhost.exe" << 2.0 << QList<int>{999} << true;
        // An unknown age counts as young, so the console stays out. The same goes for a creation
        // time of 0, which would otherwise make it look decades old.
        QTest::newRow("no creation time") << "conhost.exe" << -1.0 << QList<int>{999} << false;
        QTest::newRow("a creation time of 0") << "conhost.exe" << ZERO_TIME << QList<int>{999} << false;
        // The limit itself is already old enough: only an age below one second hides a console.
        QTest::newRow("exactly one second old") << "conhost.exe" << 1.0 << QList<int>{999} << true;
        QTest::newRow("child of the program") << "cmd.exe" << 2.0 << QList<int>{own} << false;
        QTest::newRow("grandchild, capitals") << "CMD.EXE" << 2.0 << QList<int>{501, own} << false;
        // Six shells, 501 to 506, stand between the console and the program, which makes the
        // program the seventh parent up. The walk still reaches it.
        QTest::newRow("seventh ancestor")
            << "conhost.exe" << 2.0 << QList<int>{501, 502, 503, 504, 505, 506, own} << false;
        // One more shell puts the program eighth, beyond the end of the walk, so the console is
        // listed.
        QTest::newRow("eighth ancestor") << "conhost.exe" << 2.0 << QList<int>{501, 502, 503, 504, 505, 506, 507, own}
                                         << true;
        // Process 501 does not exist, so the walk ends there without having met the program and
        // the console counts as unrelated.
        QTest::newRow("vanished parent") << "cmd.exe" << 2.0 << QList<int>{501} << true;
        // Both reasons to hide it are present, a low age and the program as parent, yet only
        // console names are subject to them.
        QTest::newRow("other names are never walked") << "bash.exe" << 0.1 << QList<int>{own} << true;
    }

    void consoles()
    {
        QFETCH(QString, name);
        QFETCH(double, age);
        QFETCH(QList<int>, chain);
        QFETCH(bool, listed);
        // Creation times are on the wall clock, unlike the CPU samples, which use the performance
        // counter.
        const double wall = platform::current()->clock->wallClock();
        ProcessInfo console;
        console.pid = 500;
        console.name = name.toStdString();
        // Without this branch the marker would set no creation time at all, and the row would only
        // repeat the case before it.
        if (age == ZERO_TIME)
            console.createTime = 0.0;
        else if (age >= 0)
            console.createTime = wall - age;
        console.parent = static_cast<Pid>(chain.front());
        machine->processes().add(console);
        // The loop stops one short of the end, so the last pid is named as a parent but never
        // added. For {501, 502, 503} it adds 501 with parent 502 and 502 with parent 503.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            ProcessInfo ancestor;
            ancestor.pid = static_cast<Pid>(chain[i]);
            ancestor.name = "shell.exe";
            ancestor.parent = static_cast<Pid>(chain[i + 1]);
            machine->processes().add(ancestor);
        }
        ProcessManagerWindow window(nullptr);
        const ProcessScanOutcome outcome = scan(window);
        QCOMPARE(outcome.kind, ProcessScanOutcome::Kind::Ready);
        QCOMPARE(find(outcome, 500) != nullptr, listed);
    }

    void stopped_scan_emits_nothing()
    {
        machine->add(300, "tool.exe");
        auto window = shown_window();
        QVERIFY(window);
        const CpuSamples samples = window->_cpu_samples;
        // The window has already taken its first scan by now, so there is a known set of samples
        // to compare with.
        QCOMPARE(samples.size(), std::size_t(1));
        QSignalSpy ready(window->_emitter.get(), &ProcessScanEmitter::ready);
        QSignalSpy failed(window->_emitter.get(), &ProcessScanEmitter::failed);
        // A second process makes a completed scan visible: had the stopped one been delivered, the
        // samples would now hold two pids.
        machine->add(301, "later.exe");
        // The stop is raised from inside the enumeration, so it hits a scan already running and
        // not one about to start.
        machine->gate->on_snapshot = [w = window.get()] { w->_scan_stop = true; };
        window->refresh_processes();
        QVERIFY(window->_scan_busy);
        TRY_VERIFY(!window->_scan_busy);
        // Anything already posted to the window gets its chance to arrive before the counts are
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(ready.count(), 0);
        QCOMPARE(failed.count(), 0);
        QVERIFY(window->_cpu_samples == samples);
        // The hook has to go first, or it would stop the next scan as well.
        machine->gate->on_snapshot = nullptr;
        // The stop was that scan's: the next refresh delivers again.
        window->refresh_processes();
        TRY_COMPARE(ready.count(), 1);
        QCOMPARE(window->_cpu_samples.size(), std::size_t(2));
    }

    void failed_enumeration_shows_and_retries()
    {
        machine->add(300, "tool.exe");
        auto window = shown_window();
        QVERIFY(window);
        const CpuSamples samples = window->_cpu_samples;
        // Only the next enumeration fails, so the refresh at the end can succeed without further
        // setup.
        machine->processes().failNextSnapshot(platform::Error::osError("the table is locked"));
        window->refresh_processes();
        TRY_VERIFY(!window->_scan_busy);
        TRY_COMPARE(window->status->text(), QStringLiteral("Unable to read processes: the table is locked"));
        // A failed scan must leave the old samples alone, as the next CPU shares are measured
        // against them.
        QVERIFY(window->_cpu_samples == samples);
        // The next refresh tries again.
        window->refresh_processes();
        TRY_COMPARE(window->status->text(), QStringLiteral("Active processes: 1  •  Selected: 0"));
    }

    // A refresh that comes once a scan has delivered, while its thread is still returning,
    // starts the next scan: a user's refresh or the timer's is never dropped in that gap.
    void a_refresh_while_the_last_scan_returns_starts_one()
    {
        machine->add(300, "tool.exe");
        auto window = shown_window();
        QVERIFY(window);
        // The scan's thread shares the window's CPU and runs only while the window's thread
        // waits, so it is still returning when the window takes its delivery.
        const OneCpu cpu;
        // The test depends on this arrangement: with a CPU of its own, the thread could be gone
        // before the delivery is taken and the gap would not be exercised.
        QVERIFY(cpu.holds());
        machine->gate->on_snapshot = [] { run_only_when_others_wait(); };
        constexpr int ROUNDS = 5;
        int delivered = 0;
        int dropped = 0;
        // The handler runs in the window's thread, because its context object lives there, and so
        // it acts at the moment of the delivery.
        connect(window->_emitter.get(), &ProcessScanEmitter::ready, this, [&] {
            // The refresh below brings the first delivery, and deliveries 1 to 5 each start
            // another scan. The sixth only ends the loop, with no new scan left running.
            if (++delivered > ROUNDS)
                return;
            window->refresh_processes();
            // Busy is set as soon as a refresh starts a scan, so a clear flag here means the
            // request was dropped.
            if (!window->_scan_busy)
                ++dropped;
        });
        // Waiting in the event loop, not in a sleep, the window's thread wakes the moment a
        // delivery is posted.
        QSignalSpy deliveries(window->_emitter.get(), &ProcessScanEmitter::ready);
        window->refresh_processes();
        // After a drop no further delivery would come, so the loop must end at once instead of
        // waiting for the time limit.
        while (delivered <= ROUNDS && dropped == 0)
            QVERIFY(deliveries.wait(test_patience::HANG_MS));
        QVERIFY2(dropped == 0, "a refresh right after a delivery started no scan");
        QCOMPARE(window->status->text(), QStringLiteral("Active processes: 1  •  Selected: 0"));
    }

    void refresh_guards()
    {
        auto window = shown_window();
        QVERIFY(window);
        machine->gate->hold();
        window->refresh_processes();
        // The scan is known to be inside the enumeration from here on, so the second refresh
        // surely meets a running one.
        TRY_VERIFY(machine->gate->waiting());
        window->refresh_processes();  // dropped while one runs
        window->showMinimized();
        machine->gate->release();
        TRY_VERIFY(!window->_scan_busy);
        // The gate is closed again so that a scan started by mistake would hang there and keep the
        // busy flag set, instead of finishing unseen.
        machine->gate->hold();
        window->refresh_processes();  // minimised: no scan
        QVERIFY(!window->_scan_busy);
        window->hide();
        window->refresh_processes();  // hidden: no scan
        QVERIFY(!window->_scan_busy);
        // Opened at the end so that nothing can be left waiting at the gate when the window and
        // the machine go.
        machine->gate->release();
    }
};

QTEST_MAIN(TestProcessScan)
#include "test_process_scan.moc"
