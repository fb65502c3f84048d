#include "monitoring/status_probe.h"
#include "monitoring/system_health_monitor.h"

#include "../tools/patience.h"
#include "monitor_machine.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/testing/thread_names.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace zaruza;
using namespace monitor_machine;
using zaruza::platform::testing::threadsNamed;

namespace {

constexpr std::uint64_t GIB = 1073741824ULL;
const QByteArray GOOD_LINE =
    R"({"AntivirusPresent":true,"AntivirusActive":true,"FirewallEnabled":true,"DiskHealth":["Healthy"],)"
    R"("RebootPending":false,"UnexpectedShutdowns":0,"WheaSevere":0,"WheaCorrected":0})";

CommandRun printed(const QByteArray& out) { return CommandRun{0, out.toStdString(), {}}; }

// QJsonObject keeps its keys sorted, so two objects with equal content give the same text whatever
// order their source had. A failed comparison then shows both texts.
QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A stand-in script that would run far longer than any test waits: ended early, or the test
// runs into its time-out.
const QByteArray HANGS = "sleep_ms=600000\n";

// The milliseconds from `since` to each call of the fake PowerShell, in order.
class CallTimes {
public:
    // Keeps a reference, not a copy: the timer must outlive this object, and restarting it moves
    // the zero point for the calls recorded afterwards.
    explicit CallTimes(const QElapsedTimer& since) : m_since(since) {}
    void record()
    {
        std::lock_guard lock(m_mutex);
        m_at << m_since.elapsed();
    }
    // Returns a copy taken under the lock, so the test can index it while a check may still be
    // recording.
    QList<qint64> at()
    {
        std::lock_guard lock(m_mutex);
        return m_at;
    }

private:
    const QElapsedTimer& m_since;
    std::mutex m_mutex;
    QList<qint64> m_at;
};

// A gate a fake command waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // Counts arrivals and is not lowered when a call leaves, so arrived() gives the total so far.
    int waiting = 0;
    // The arrival is counted before the wait, which lets the test see that a command is being
    // held. The condition is checked under the lock, so a call that comes after release() goes
    // straight through.
    void pass()
    {
        std::unique_lock lock(mutex);
        ++waiting;
        cv.wait(lock, [this] { return open; });
    }
    // The gate stays open from here on; later commands are not held again.
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    int arrived()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
};

}  // namespace

class TestHealthMonitor : public QObject {
    Q_OBJECT

    Machine machine;
    // Holds the machine's platform in place for the length of one test; init() sets it and
    // cleanup() drops it before the next machine is made.
    std::unique_ptr<ScopedPlatform> scope;
    // Filled by the callback of make_monitor(), in the order in which the checks report.
    QList<HealthResult> results;

    // The callback writes to this object, so the monitor must not outlive it. The samples are
    // copied into the second lambda, which hands out a new copy at each call.
    std::unique_ptr<SystemHealthMonitor> make_monitor(std::vector<LoadSample> samples = {})
    {
        return std::make_unique<SystemHealthMonitor>([this](const HealthResult& r) { results << r; },
                                                     [samples] { return samples; });
    }
    // Counts the commands the fake machine has seen since init(), from all monitors of the test
    // together.
    int command_calls() { return static_cast<int>(machine.commands().calls().size()); }
    // A copy of the stand-in tool named as PowerShell, in a folder of its own.
    bool install_stand_in(const QTemporaryDir& dir, const QByteArray& behaviour)
    {
        const QString tool = QCoreApplication::applicationDirPath() + "/zaruza_fake_tool";
        const QString target = dir.filePath("powershell.exe");
        // QFile::copy does not overwrite, so this needs a folder that has no powershell.exe yet.
        if (!QFile::copy(tool, target))
            return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return set_behaviour(dir, behaviour);
    }
    // The behaviour lies beside the program under its name plus ".behaviour" and replaces the
    // earlier one. Writing 0 bytes counts as success, since an empty behaviour is a valid one. The
    // file is closed on return, so the next run reads it complete.
    static bool set_behaviour(const QTemporaryDir& dir, const QByteArray& behaviour)
    {
        QFile file(dir.filePath("powershell.exe.behaviour"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(behaviour) >= 0;
    }

private slots:
    void init()
    {
        machine = Machine{};
        // Half of the system drive is free, so the disk adds no issue unless a test sets other
        // numbers.
        machine.stats().setDiskUsage("C:\\", DiskUsage{1000 * GIB, 500 * GIB, 50.0});
        machine.commands().onAnyOther([](const CommandSpec&) -> Result<CommandRun> { return printed(GOOD_LINE); });
        scope = std::make_unique<ScopedPlatform>(machine.platform());
        results.clear();
    }
    void cleanup() { scope.reset(); }

    void probe_runs_the_fixed_script_data()
    {
        QTest::addColumn<int>("timeout_ms");  // 0: none given
        QTest::addColumn<int>("expected_ms");
        QTest::newRow("its own time-out") << 0 << 18000;
        QTest::newRow("the caller's time-out") << 300 << 300;
    }
    // The script has to arrive as one argument after -Command. Without a time-out from the caller
    // the command gets the probe's own 18 s; a caller's 300 ms is passed on unchanged.
    void probe_runs_the_fixed_script()
    {
        QFETCH(int, timeout_ms);
        QFETCH(int, expected_ms);
        if (timeout_ms == 0)
            (void)probe_windows_status(*machine.platform());
        else
            (void)probe_windows_status(*machine.platform(), {}, timeout_ms);
        QCOMPARE(command_calls(), 1);
        const CommandSpec spec = machine.commands().calls()[0];
        QCOMPARE(spec.program, std::string("powershell.exe"));
        QCOMPARE(spec.args,
                 (std::vector<std::string>{"-NoLogo", "-NoProfile", "-NonInteractive", "-Command", STATUS_SCRIPT}));
        QCOMPARE(spec.timeout, std::optional<std::chrono::milliseconds>(expected_ms));
        QVERIFY(spec.discardStderr);
        QVERIFY(spec.hideWindow);
    }

    // The columns hold what the script prints and what the Security Center answers for antivirus
    // and firewall, as a call status and a health value. `expected` is the merged object.
    void security_center_data()
    {
        QTest::addColumn<bool>("scriptRuns");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("centerPresent");
        QTest::addColumn<int>("avStatus");
        QTest::addColumn<int>("avHealth");  // -1: nothing written
        QTest::addColumn<int>("fwStatus");
        QTest::addColumn<int>("fwHealth");
        QTest::addColumn<QByteArray>("expected");

        // The Security Center fills in both keys without any script output: health 0 becomes true
        // and health 2 becomes false.
        QTest::newRow("no PowerShell, clear answers")
            << false << QByteArray() << true << 0 << 0 << 0 << 2
            << QByteArray(R"({"AntivirusActive":true,"FirewallEnabled":false})");
        // Neither a successful call that wrote no health value nor a health of 1 overrides the
        // script, so its false and its true both stay.
        QTest::newRow("not monitored keeps the script's answer")
            << true << QByteArray(R"({"AntivirusActive":false,"FirewallEnabled":true})") << true << 0 << -1 << 0 << 1
            << QByteArray(R"({"AntivirusActive":false,"FirewallEnabled":true})");
        // Health 3 turns the script's true into false for the antivirus. The firewall call fails,
        // so the script's answer stands.
        QTest::newRow("snoozed and a failing call")
            << true << QByteArray(R"({"AntivirusActive":true,"FirewallEnabled":true})") << true << 0 << 3
            << int(kStatusNotImplemented) << 0 << QByteArray(R"({"AntivirusActive":false,"FirewallEnabled":true})");
        // The health values of 0 would add AntivirusActive if they were read. That the key is
        // absent shows that nothing is taken from an unavailable Security Center.
        QTest::newRow("no Security Center") << true << QByteArray(R"({"FirewallEnabled":false})") << false << 0 << 0
                                            << 0 << 0 << QByteArray(R"({"FirewallEnabled":false})");
        // With no source answering, the keys are left out rather than set to false; a false would
        // later be scored as a critical issue.
        QTest::newRow("nothing anywhere") << false << QByteArray() << true << int(kStatusNotImplemented) << 0
                                          << int(kStatusNotImplemented) << 0 << QByteArray("{}");
    }
    void security_center()
    {
        QFETCH(bool, scriptRuns);
        QFETCH(QByteArray, output);
        QFETCH(bool, centerPresent);
        QFETCH(int, avStatus);
        QFETCH(int, avHealth);
        QFETCH(int, fwStatus);
        QFETCH(int, fwHealth);
        QFETCH(QByteArray, expected);
        if (scriptRuns)
            machine.commands().onAnyOther(
                [output](const CommandSpec&) -> Result<CommandRun> { return printed(output); });
        else
            machine.commands().onAnyOther(nullptr);  // not on the search path
        machine.security().setAvailable(centerPresent);
        // A negative number in the table stands for a call that leaves its health value unwritten.
        auto written = [](int h) { return h < 0 ? std::nullopt : std::optional<std::uint32_t>(h); };
        machine.security().answer(kProviderAntivirus, std::uint32_t(avStatus), written(avHealth));
        machine.security().answer(kProviderFirewall, std::uint32_t(fwStatus), written(fwHealth));
        QCOMPARE(compact(probe_windows_status(*machine.platform())),
                 compact(QJsonDocument::fromJson(expected).object()));
    }

    void stand_in_gets_one_argument_and_a_hang_is_cut()
    {
        QTemporaryDir dir;
        QVERIFY(install_stand_in(dir, ""));
        // Copies the platform so that the real runner replaces the commands in the copy only; the
        // machine's own platform keeps its fake ones.
        auto platform = std::make_shared<Platform>(*machine.platform());
        platform->commands =
            std::make_shared<PosixCommandRunner>(PosixCommandRunner::Options{{dir.path().toStdString()}, {}, false});
        // Without the Security Center, the object compared below comes from the script alone.
        machine.security().setAvailable(false);
        QCOMPARE(compact(probe_windows_status(*platform, {}, test_patience::HANG_MS)),
                 compact(QJsonDocument::fromJson(GOOD_LINE).object()));
        QFile log(dir.filePath("calls.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log holds the number of arguments, then each one as length:text. The 6 are the
        // program and its five arguments, and "powershell.exe" is 14 long. The length in front
        // shows that the script arrived whole, however many spaces and line breaks it has.
        const QByteArray expected = "6\n14:powershell.exe\n7:-NoLogo\n10:-NoProfile\n15:-NonInteractive\n8:-Command\n"
            + QByteArray::number(qsizetype(std::strlen(STATUS_SCRIPT))) + ":" + STATUS_SCRIPT + "\n";
        QCOMPARE(log.readAll(), expected);

        // A script that hangs is ended at the caller's time-out (which may come before it even
        // starts), well before the probe's own would end it.
        constexpr int TIME_OUT_MS = 300;
        // Keeps the two time-outs far enough apart: if the probe used its own instead of the
        // caller's, the upper bound below could not hold.
        static_assert(TIME_OUT_MS + test_patience::MARGIN_MS < STATUS_PROBE_TIMEOUT_MS);
        QVERIFY(set_behaviour(dir, HANGS));
        QElapsedTimer clock;
        clock.start();
        // A script that is cut off gives an empty object, not an error the caller has to handle.
        QCOMPARE(compact(probe_windows_status(*platform, {}, TIME_OUT_MS)), QByteArray("{}"));
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= TIME_OUT_MS, qPrintable(QStringLiteral("the script was ended after %1 ms").arg(took)));
        QVERIFY2(took < TIME_OUT_MS + test_patience::MARGIN_MS,
                 qPrintable(
                     QStringLiteral("the hanging script was ended %1 ms after its time-out").arg(took - TIME_OUT_MS)));
    }

    void first_check_after_700_ms_then_every_interval()
    {
        QElapsedTimer since_start;
        // Takes the timer before it is started. That works because the first call is recorded only
        // after start(), and since_start is started just before that.
        CallTimes calls(since_start);
        machine.commands().onAnyOther([&calls](const CommandSpec&) -> Result<CommandRun> {
            calls.record();
            return printed(GOOD_LINE);
        });
        auto monitor = make_monitor();
        QCOMPARE(monitor->timer->interval(), 1800000);
        since_start.start();
        monitor->start();
        QVERIFY(monitor->timer->isActive());
        // Less than 10 s of the 30 minutes may have gone, so the interval runs from start() and
        // does not wait for the first check to finish.
        QVERIFY(monitor->timer->remainingTime() > 1790000);  // counted from start()
        TRY_COMPARE(results.size(), 1);
        QCOMPARE(calls.at().size(), 1);
        QVERIFY2(calls.at()[0] >= 700 && calls.at()[0] < 700 + test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("the first check after %1 ms").arg(calls.at()[0])));
        QCOMPARE(results[0].state, QString("good"));
        // The time comes from the machine's fake clock; the real one would not give this number.
        QCOMPARE(results[0].checked_at, std::optional<double>(1700000000.0));
        QVERIFY(!monitor->is_busy());

        // A short schedule: the later checks come from the interval timer, one an interval,
        // none in between.
        results.clear();
        auto quick = make_monitor();
        // The arguments are the delay of the first check, the interval and the time-out of the
        // script, all in milliseconds.
        quick->set_schedule(20, 400, 1000);
        // Restarted so that the times below count from the start of the second monitor. The first
        // one stays alive, but its next check is half an hour away.
        since_start.start();
        quick->start();
        TRY_VERIFY(results.size() >= 3);
        quick->stop();
        // Leaves out the call made by the first monitor, which was recorded in the same list.
        const QList<qint64> at = calls.at().mid(1);
        // The interval timer is a coarse one, which may fire up to 5 % early or late. Qt
        // counts each firing from the one before, as rounded to a whole millisecond below: each
        // may come up to 5 % and a millisecond early on the one before it.
        QVERIFY(at.size() >= 3);
        QVERIFY2(at[0] >= 20 && at[0] < 20 + test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("check 1 after %1 ms").arg(at[0])));
        // The interval counts from start(), not from the first check, so check 2 is due at 400 ms
        // rather than 420. Its bounds are 379 ms and 420 ms plus the margin; those of check 3 are
        // 758 ms and 840 ms plus the margin.
        for (int i = 1; i < at.size(); ++i)
            QVERIFY2(at[i] >= i * (380 - 1) && at[i] < i * 420 + test_patience::MARGIN_MS,
                     qPrintable(QStringLiteral("check %1 after %2 ms").arg(i + 1).arg(at[i])));
    }

    void one_check_at_a_time_and_samples_taken_at_its_start()
    {
        // Declared before the monitor and so destroyed after it: the check's thread may be using
        // the gate until the monitor has gone.
        Gate gate;
        machine.commands().onAnyOther([&gate](const CommandSpec&) -> Result<CommandRun> {
            gate.pass();
            return printed(GOOD_LINE);
        });
        std::vector<LoadSample> busy;
        // 25 samples 12 s apart span 288 s at 95 % load, enough in number and length for both load
        // rules to apply.
        for (int i = 0; i < 25; ++i)
            busy.push_back({100.0 + 12.0 * i, 95.0, 95.0});
        auto monitor = make_monitor(busy);
        monitor->scan();
        // Waits until the check is held inside its command; from here on the monitor is certainly
        // busy when scan() is called again.
        TRY_COMPARE(gate.arrived(), 1);
        // Scans asked for during a check are dropped, not queued: one command and one result are
        // all that come of the three calls.
        monitor->scan();
        monitor->scan();
        QVERIFY(monitor->is_busy());
        gate.release();
        TRY_COMPARE(results.size(), 1);
        QCOMPARE(command_calls(), 1);
        QCOMPARE(results[0].state, QString("critical"));
        QCOMPARE(results[0].issues.size(), 2);  // memory and processor
        // Shows that the monitor takes a new scan once the result is out. The gate is still open,
        // so this check is not held.
        monitor->scan();
        TRY_COMPARE(results.size(), 2);
    }

    void failed_probe_still_scores_disk_and_load_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("refused") << false;
        QTest::newRow("thrown") << true;
    }
    // A runner may refuse with an Error or throw; both must leave the rest of the check alive.
    // With 5 of 100 GiB free the disk alone makes the state critical, so the result shows that
    // scoring went on.
    void failed_probe_still_scores_disk_and_load()
    {
        QFETCH(bool, throws);
        machine.commands().onAnyOther([throws](const CommandSpec&) -> Result<CommandRun> {
            if (throws)
                throw std::runtime_error("the runner broke");
            return Error::accessDenied("not run on this machine");
        });
        machine.stats().setDiskUsage("C:\\", DiskUsage{100 * GIB, 5 * GIB, 95.0});
        auto monitor = make_monitor();
        monitor->scan();
        TRY_COMPARE(results.size(), 1);
        QCOMPARE(results[0].state, QString("critical"));
        // value(0) gives a default issue when the list is empty, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(results[0].issues.value(0).key, QString("health_reason_disk_critical"));
    }

    // Here the failure lies in reading the disk, not in the probe. Such a check delivers no result
    // at all, but the busy mark must be taken back, or later scans would be dropped.
    void failed_scoring_frees_the_monitor()
    {
        machine.stats().setDiskQueriesThrow(true);
        auto monitor = make_monitor();
        monitor->scan();
        TRY_VERIFY(!monitor->is_busy());
        QCOMPARE(results.size(), 0);
        machine.stats().setDiskQueriesThrow(false);
        monitor->scan();
        TRY_COMPARE(results.size(), 1);
    }

    // A card that throws on a result does not silence the later checks.
    void failing_callback_frees_the_monitor()
    {
        auto monitor = std::make_unique<SystemHealthMonitor>(
            [this](const HealthResult& r) {
                results << r;
                // Only the first result throws, after it has been stored. The exception must be
                // caught inside the monitor: it must not leave through the event loop, nor leave
                // the monitor marked as busy.
                if (results.size() == 1)
                    throw std::runtime_error("card broke");
            },
            [] { return std::vector<LoadSample>{}; });
        monitor->scan();
        TRY_COMPARE(results.size(), 1);
        QVERIFY(!monitor->is_busy());
        monitor->scan();
        TRY_COMPARE(results.size(), 2);
    }

    void nothing_after_stop()
    {
        auto early = make_monitor();
        // The first check is due after 30 ms, so the 60 ms wait below passes the moment at which
        // it would have run.
        early->set_schedule(30, 100000, 1000);
        early->start();
        early->stop();
        // A timer due after the first check's has fired after it.
        QVERIFY(timers_due_within(60));
        QVERIFY(!early->is_busy());
        QCOMPARE(command_calls(), 0);
        // Stopped before it started: a start sets nothing going.
        auto never = make_monitor();
        never->stop();
        never->start();
        QVERIFY(!never->is_started());
        QVERIFY(!never->timer->isActive());

        Gate gate;
        machine.commands().onAnyOther([&gate](const CommandSpec&) -> Result<CommandRun> {
            gate.pass();
            return printed(GOOD_LINE);
        });
        auto running = make_monitor();
        running->scan();
        // The check must be inside its command before stop(), so that there is a result on its way
        // which has to be discarded.
        TRY_COMPARE(gate.arrived(), 1);
        running->stop();
        // A second stop() must do no harm.
        running->stop();
        gate.release();
        // Whatever the check handed over is queued once its thread ("ZARUZA-SystemHealth", cut
        // to Linux's 15 bytes) has ended.
        TRY_COMPARE(threadsNamed("ZARUZA-SystemHe"), 0);
        // Delivers whatever the ended thread has posted. Without this an unwanted result could
        // still be waiting in the queue, and the count of 0 would prove nothing.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(results.size(), 0);
        // A stopped monitor ignores scan() as well, so the count below stays at 1, the call from
        // the scan before stop().
        running->scan();
        running.reset();  // joins any check the scan started
        QCOMPARE(command_calls(), 1);
    }

    void destruction_ends_a_running_script()
    {
        QTemporaryDir dir;
        QVERIFY(install_stand_in(dir, HANGS));
        auto platform = std::make_shared<Platform>(*machine.platform());
        platform->commands =
            std::make_shared<PosixCommandRunner>(PosixCommandRunner::Options{{dir.path().toStdString()}, {}, false});
        // Put over the platform that init() installed, for this test only. The monitor is declared
        // later and so goes first, while this platform is still in place.
        ScopedPlatform with_runner(platform);
        auto monitor = make_monitor();
        // The script's own time-out lies far beyond any wait here: only ending it early is in time.
        monitor->set_schedule(SystemHealthMonitor::FIRST_CHECK_DELAY_MS, SystemHealthMonitor::INTERVAL_MS, 600000);
        monitor->scan();
        // The tool writes its log once it runs, so there is a live script to end when the monitor
        // is destroyed.
        TRY_VERIFY(QFile::exists(dir.filePath("calls.log")));
        // The runner looks at the cancel flag every 50 ms: destroying the monitor ends the
        // script within that step, and the window it runs in waits no longer.
        QElapsedTimer clock;
        clock.start();
        monitor.reset();
        const qint64 took = clock.elapsed();
        QVERIFY2(took < 50 + test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("destroying the monitor waited %1 ms for the script").arg(took)));
        QCOMPARE(results.size(), 0);
    }
};

// The timers and the queued results need an event loop but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestHealthMonitor)
#include "test_health_monitor.moc"
