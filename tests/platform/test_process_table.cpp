// The /proc process table and pidfd control, against children this test starts itself.

#include "../tools/child_process.h"

#include "platform/act_scope.h"
#include "platform/linux/linux_process_table.h"
#include "platform/path_map.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/resource.h>

#include <algorithm>

using namespace zaruza::platform;

namespace {

// Returns a copy rather than a pointer into the list, because several callers pass the value of a
// temporary snapshot that is gone once the statement ends. A pid that is not listed gives nullopt.
std::optional<ProcessInfo> findPid(const std::vector<ProcessInfo>& list, Pid pid)
{
    for (const auto& p : list)
        if (p.pid == pid)
            return p;
    return std::nullopt;
}

// A time the snapshot did not report counts as 0, so two listings can be compared with > without
// checking each field first.
double cpuOf(const ProcessInfo& p) { return p.userSeconds.value_or(0) + p.systemSeconds.value_or(0); }

// A wait on a process that goes on running reports the time-out once its time has passed,
// and soon after; a failure says which.
bool waitTimesOut(ProcessHandle& handle, std::chrono::milliseconds timeout)
{
    // The steady clock does not jump when the system time is set, so the measured span holds even
    // if the wall clock changes during the wait.
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = handle.wait(timeout);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The error check comes first because *outcome may be read only when the wait succeeded. A
    // process that exited early ends up here too.
    if (!outcome.ok() || *outcome != WaitOutcome::TimedOut) {
        qWarning("the wait did not time out");
        return false;
    }
    // Both bounds are needed: the lower one catches a wait that gives up early, the upper one a
    // wait that hangs on. For 300 ms, 299900 us fails and 300000 us passes.
    if (took < timeout || took >= timeout + test_patience::MARGIN) {
        qWarning("a wait of %lld ms timed out after %lld us", static_cast<long long>(timeout.count()),
                 static_cast<long long>(took.count()));
        return false;
    }
    return true;
}

}  // namespace

// Each test starts its own child and looks at it through a fresh table, so no process state passes
// between tests; they share only the temporary folder. Tests that change a process use inScope(),
// whose scope covers apps(), while hostMode() serves reading and the refusals. A new test that
// signals or reprioritises its child through a handle needs the former.
class TestProcessTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString apps() const { return m_dir.path() + "/apps"; }
    LinuxProcessTable inScope() const
    {
        return LinuxProcessTable(PathMap::hostDefault(), ActScope::under(m_dir.path().toStdString()));
    }
    // This scope allows no changes at all, not even to children in the test's own folder, but
    // listing and reading still work.
    LinuxProcessTable hostMode() const { return LinuxProcessTable(PathMap::hostDefault(), ActScope::nowhere()); }

private slots:
    // When this check fails, Qt Test runs none of the test functions, so no child is ever placed
    // below a folder that could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void snapshotShowsTheChild()
    {
        // The busy child uses CPU time without pause; the polling further down relies on that to
        // see its time rise.
        ChildProcess child(apps(), "foo.exe", {"--busy"});
        QVERIFY(child.waitReady());
        auto table = hostMode();
        auto first = table.snapshot(FieldAll);
        QVERIFY(first.ok());
        QVERIFY(std::is_sorted(first->begin(), first->end(), [](auto& a, auto& b) { return a.pid < b.pid; }));
        auto info = findPid(*first, static_cast<Pid>(child.pid()));
        QVERIFY(info);
        QCOMPARE(QString::fromStdString(info->name.value_or("")), QString("foo.exe"));
        // The table reports paths in Windows form: /tmp/t/apps/foo.exe is expected as
        // C:\tmp\t\apps\foo.exe. The QString copy is needed because replace() changes the string
        // it is called on.
        const QString expectedExe = "C:" + QString(child.exe()).replace('/', '\\');
        QCOMPARE(QString::fromStdString(info->exe.value_or("")), expectedExe);
        QCOMPARE(info->parent.value_or(0), static_cast<Pid>(::getpid()));
        // The size check guards the at(1) below. Entry 0 is the program itself, so the first
        // argument is entry 1.
        QVERIFY(info->cmdline && info->cmdline->size() >= 2);
        QCOMPARE(QString::fromStdString(info->cmdline->at(1)), QString("--busy"));
        QVERIFY(info->user && !info->user->empty());
        QVERIFY(info->residentBytes.value_or(0) > 0);
        // Creation times are seconds since the epoch, hence the division of the milliseconds. The
        // ten seconds of leeway cover the child's start-up and the coarse ticks in which the
        // kernel counts start times.
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        QVERIFY(info->createTime && std::abs(*info->createTime - now) < 10.0);

        std::vector<ProcessInfo> second;
        std::optional<ProcessInfo> later;
        // CPU time is counted in steps, so one second look could still show the old value. A
        // failed snapshot becomes an empty list, which finds no child and lets the polling go on.
        // The list and the entry live outside the lambda because the checks below use those of the
        // last poll.
        QVERIFY2(wait_until([&] {
                     auto listed = table.snapshot(FieldCpuTimes | FieldName);
                     second = listed.ok() ? *listed : std::vector<ProcessInfo>{};
                     later = findPid(second, static_cast<Pid>(child.pid()));
                     return later && cpuOf(*later) > cpuOf(*info);
                 }),
                 "CPU time of a busy child rises");
        QVERIFY(!later->exe && !later->user);  // only what was asked for
        QVERIFY(findPid(second, table.ownPid()));
    }

    void singleQueries()
    {
        ChildProcess child(apps(), "bar.exe");
        QVERIFY(child.waitReady());
        auto table = hostMode();
        auto exe = table.exePath(static_cast<Pid>(child.pid()));
        QVERIFY(exe.ok());
        // Only the end is compared, since the part before it depends on where the temporary folder
        // was made.
        QVERIFY(QString::fromStdString(*exe).endsWith("\\apps\\bar.exe"));
        auto parent = table.parentPid(static_cast<Pid>(child.pid()));
        QVERIFY(parent.ok());
        QCOMPARE(*parent, static_cast<Pid>(::getpid()));
        QCOMPARE(table.ownPid(), static_cast<Pid>(::getpid()));
        // This ties the test to the name of its own binary: renaming the build target breaks the
        // check.
        QVERIFY(QString::fromStdString(table.ownExePath()).endsWith("\\test_process_table"));
        QVERIFY(table.logicalCpuCount() >= 1);
    }

    void terminateEndsWithinTheWait()
    {
        ChildProcess child(apps(), "spotify.exe");
        QVERIFY(child.waitReady());
        auto table = inScope();
        QVERIFY(table.belongsToMachine(static_cast<Pid>(child.pid())));
        auto handle = table.open(static_cast<Pid>(child.pid()));
        QVERIFY(handle.ok());
        QVERIFY((*handle)->mayChange());
        QVERIFY((*handle)->terminate().ok());
        // A successful terminate says only that the request went out, as the stubborn child below
        // shows. The end itself is proved by this wait.
        auto waited = (*handle)->wait(test_patience::HANG);
        QVERIFY(waited.ok());
        QCOMPARE(*waited, WaitOutcome::Exited);
        QVERIFY(!child.running());
    }

    void ignoredTerminateNeedsTheKill()
    {
        ChildProcess child(apps(), "stubborn.exe", {"--ignore-term"});
        QVERIFY(child.waitReady());
        auto table = inScope();
        auto handle = table.open(static_cast<Pid>(child.pid()));
        QVERIFY(handle.ok());
        QVERIFY((*handle)->terminate().ok());
        // The wait gives the ignored signal time to take effect. Checking at once could find the
        // child alive merely because the signal had not arrived yet.
        QVERIFY(waitTimesOut(**handle, std::chrono::milliseconds(300)));
        QVERIFY(child.outlives_signals_so_far());
        QVERIFY((*handle)->kill().ok());
        QCOMPARE((*handle)->wait(test_patience::HANG).value(), WaitOutcome::Exited);
    }

    void endedProcessIsVanished()
    {
        ChildProcess child(apps(), "brief.exe");
        QVERIFY(child.waitReady());
        auto table = inScope();
        const Pid pid = static_cast<Pid>(child.pid());
        // The handle has to be opened while the child lives, since open() on a pid already reaped
        // answers NotFound, as the end of this test checks.
        auto handle = table.open(pid);
        QVERIFY(handle.ok());
        QCOMPARE(::kill(child.pid(), SIGKILL), 0);  // ended by the test, which has not reaped it
        // SIGKILL takes effect asynchronously, so this wait must come before the checks below;
        // without it they could still meet a living process.
        QCOMPARE((*handle)->wait(test_patience::HANG).value(), WaitOutcome::Exited);
        // Ended but not yet reaped: the handle already reports it gone, and so does the table.
        QCOMPARE((*handle)->terminate().kind(), ErrorKind::NotFound);
        // Linux accepts a signal to a process that has ended but is not reaped, so a successful
        // send would not show that it is gone. The handle has to notice the end itself.
        QCOMPARE((*handle)->kill().kind(), ErrorKind::NotFound);
        QCOMPARE((*handle)->priorityClass().kind(), ErrorKind::NotFound);
        QCOMPARE((*handle)->setPriorityClass(priority::Idle).kind(), ErrorKind::NotFound);
        QCOMPARE(table.processName(pid).kind(), ErrorKind::NotFound);
        QVERIFY(!table.belongsToMachine(pid));
        // The kernel keeps a /proc entry for an unreaped process, so the snapshot has to leave it
        // out by its state, not by a missing folder.
        QVERIFY(!findPid(table.snapshot(FieldName).value(), pid));
        // Reaping removes the /proc entry and frees the pid. From here on the queries meet a pid
        // that does not exist, a different path to the same NotFound.
        child.reap();
        QCOMPARE(table.open(pid).kind(), ErrorKind::NotFound);
        QCOMPARE(table.exePath(pid).kind(), ErrorKind::NotFound);
        QVERIFY(!table.emptyWorkingSet(pid));
    }

    void hostModeRefusesAndTheProcessStays()
    {
        ChildProcess child(apps(), "victim.exe");
        QVERIFY(child.waitReady());
        auto table = hostMode();
        auto handle = table.open(static_cast<Pid>(child.pid()));
        QVERIFY(handle.ok());
        QVERIFY(!(*handle)->mayChange());  // known before any attempt
        QCOMPARE((*handle)->terminate().kind(), ErrorKind::AccessDenied);
        QCOMPARE((*handle)->kill().kind(), ErrorKind::AccessDenied);
        QCOMPARE((*handle)->setPriorityClass(priority::Idle).kind(), ErrorKind::AccessDenied);
        QVERIFY(!table.emptyWorkingSet(static_cast<Pid>(child.pid())));
        // A signal sent in spite of the refusal would end the child within this wait and turn the
        // time-out into Exited.
        QVERIFY(waitTimesOut(**handle, std::chrono::milliseconds(200)));
        QVERIFY(child.outlives_signals_so_far());
        QVERIFY((*handle)->priorityClass().ok());  // reading is allowed
        // The handle knows the start time of the process it pins, as the listing does.
        auto listed = findPid(table.snapshot(FieldCreateTime).value(), static_cast<Pid>(child.pid()));
        QVERIFY(listed && (*handle)->createTime());
        QCOMPARE(*(*handle)->createTime(), *listed->createTime);
    }

    void outsideTheScopeIsRefused_data()
    {
        QTest::addColumn<QString>("scope");  // "": the test's folder
        QTest::addColumn<QString>("folder");  // where the program lies; "": another temporary folder
        QTest::newRow("another folder") << ""
                                        << "";
        // The scope's path is a plain text prefix of the program's folder, so a comparison by
        // characters alone would let it in. The match has to end at a folder boundary.
        QTest::newRow("beside the scope, named alike") << "/scope"
                                                       << "/scope-other";
        // A scope of the whole machine allows nothing.
        QTest::newRow("the whole machine") << "/"
                                           << "/apps";
    }
    void outsideTheScopeIsRefused()
    {
        QFETCH(QString, scope);
        QFETCH(QString, folder);
        // Declared before the child so that it is destroyed after it: the folder must not be
        // removed while the program in it still runs.
        QTemporaryDir other;
        ChildProcess child(folder.isEmpty() ? other.path() : m_dir.path() + folder, "outside.exe");
        QVERIFY(child.waitReady());
        QVERIFY(QDir().mkpath(m_dir.path() + "/scope"));
        // The root is taken as it stands. Appended to the temporary folder it would name that
        // folder again, and the child in /apps would then lie inside the scope.
        const std::string root = scope == "/" ? std::string("/") : (m_dir.path() + scope).toStdString();
        LinuxProcessTable table(PathMap::hostDefault(), ActScope::under(root));
        // A scope that allows nothing is host mode, where every process is the machine's own.
        QCOMPARE(table.belongsToMachine(static_cast<Pid>(child.pid())), scope == "/");
        auto handle = table.open(static_cast<Pid>(child.pid()));
        QVERIFY(handle.ok());
        QVERIFY(!(*handle)->mayChange());  // known before any attempt
        QCOMPARE((*handle)->terminate().kind(), ErrorKind::AccessDenied);
        QVERIFY(!table.emptyWorkingSet(static_cast<Pid>(child.pid())));
        QVERIFY(child.outlives_signals_so_far());
    }

    // A pid taken from a listing names the process listed only with the same creation time
    // and the same name. Without a creation time in the listing that cannot be told, and a
    // handle that has none never matches.
    void listedProcessIsTheOneListed_data()
    {
        QTest::addColumn<bool>("timeListed");
        QTest::addColumn<double>("timeShift");  // seconds added to the listed creation time
        QTest::addColumn<QString>("name");  // as listed
        QTest::addColumn<bool>("handleHasTime");
        QTest::addColumn<int>("answer");  // 1 the one listed, 0 another, -1 unavailable
        QTest::newRow("as listed") << true << 0.0 << "listed.exe" << true << 1;
        // The shift of 0.01 s must already count as another process, so creation times may not be
        // compared with a leeway that wide.
        QTest::newRow("a tick later") << true << 0.01 << "listed.exe" << true << 0;
        QTest::newRow("another name") << true << 0.0 << "other.exe" << true << 0;
        QTest::newRow("no creation time listed") << false << 0.0 << "listed.exe" << true << -1;
        QTest::newRow("a handle without a creation time") << true << 0.0 << "listed.exe" << false << 0;
    }
    void listedProcessIsTheOneListed()
    {
        QFETCH(bool, timeListed);
        QFETCH(double, timeShift);
        QFETCH(QString, name);
        QFETCH(bool, handleHasTime);
        QFETCH(int, answer);
        ChildProcess child(apps(), "listed.exe");
        QVERIFY(child.waitReady());
        const Pid pid = static_cast<Pid>(child.pid());
        auto table = hostMode();
        const auto listed = findPid(table.snapshot(FieldCreateTime | FieldName).value(), pid);
        QVERIFY(listed && listed->createTime);
        QCOMPARE(QString::fromStdString(listed->name.value_or("")), QStringLiteral("listed.exe"));
        // A table whose process folder tells nothing opens handles that know no creation time.
        QTemporaryDir silent;
        // The third argument replaces the folder the table reads processes from. Opening a pid
        // still succeeds with an empty one, so the handle exists but its creation time stays
        // unset.
        LinuxProcessTable silentTable(PathMap::hostDefault(), ActScope::nowhere(), silent.path().toStdString());
        auto handle = handleHasTime ? table.open(pid) : silentTable.open(pid);
        QVERIFY(handle.ok());
        QCOMPARE((*handle)->createTime().has_value(), handleHasTime);
        const auto time = timeListed ? std::optional(*listed->createTime + timeShift) : std::nullopt;
        // The ordinary table is passed even when the handle came from the silent one, so in that
        // row only the handle's missing time can decide the answer.
        const Result<bool> same = isListedProcess(table, **handle, time, name.toStdString());
        if (answer < 0) {
            QCOMPARE(same.kind(), ErrorKind::Unavailable);
        } else {
            QVERIFY(same.ok());
            QCOMPARE(*same, answer == 1);
        }
    }

    void priorityClassRoundTrip()
    {
        ChildProcess child(apps(), "game.exe");
        QVERIFY(child.waitReady());
        auto table = inScope();
        auto handle = table.open(static_cast<Pid>(child.pid()));
        QVERIFY(handle.ok());
        // The child starts at the test's own nice value (the suite may run under nice), and
        // goes to a lower class, which needs no privilege.
        errno = 0;
        // -1 is a valid nice value as well as the error return, so only errno, cleared beforehand,
        // tells the two apart.
        const int ownNice = ::getpriority(PRIO_PROCESS, 0);
        QCOMPARE(errno, 0);
        QCOMPARE((*handle)->priorityClass().value(), LinuxProcessTable::classForNice(ownNice));
        // At nice 0 this picks BelowNormal. At nice 15, already in the Idle range, BelowNormal
        // would mean raising the priority, which an ordinary user may not do, so Idle is taken.
        const std::uint32_t lower =
            LinuxProcessTable::niceForClass(priority::BelowNormal) > ownNice ? priority::BelowNormal : priority::Idle;
        QVERIFY((*handle)->setPriorityClass(lower).ok());
        QCOMPARE((*handle)->priorityClass().value(), lower);
        // The child is in scope, so the refusal comes from the unknown class and not from missing
        // permission.
        QCOMPARE((*handle)->setPriorityClass(1234).kind(), ErrorKind::InvalidArgument);
        QVERIFY(table.emptyWorkingSet(static_cast<Pid>(child.pid())));
    }

    // The rows sit on both sides of the class borders: 15 is Idle and 14 BelowNormal, -4 is Normal
    // and -5 AboveNormal. Moving a border by one fails a row.
    void niceMapping_data()
    {
        QTest::addColumn<int>("nice");
        QTest::addColumn<uint>("cls");
        QTest::newRow("19") << 19 << uint(priority::Idle);
        QTest::newRow("15") << 15 << uint(priority::Idle);
        QTest::newRow("14") << 14 << uint(priority::BelowNormal);
        QTest::newRow("5") << 5 << uint(priority::BelowNormal);
        QTest::newRow("0") << 0 << uint(priority::Normal);
        QTest::newRow("-4") << -4 << uint(priority::Normal);
        QTest::newRow("-5") << -5 << uint(priority::AboveNormal);
        QTest::newRow("-10") << -10 << uint(priority::High);
        QTest::newRow("-20") << -20 << uint(priority::High);
    }
    void niceMapping()
    {
        QFETCH(int, nice);
        // The type must be exactly that of the column, uint, which is why the rows and both
        // comparisons cast to it.
        QFETCH(uint, cls);
        QCOMPARE(uint(LinuxProcessTable::classForNice(nice)), cls);
        if (cls != priority::High)  // every class maps back onto itself
            QCOMPARE(uint(LinuxProcessTable::classForNice(LinuxProcessTable::niceForClass(cls))), cls);
    }
};

QTEST_GUILESS_MAIN(TestProcessTable)
#include "test_process_table.moc"
