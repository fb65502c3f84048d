// The command runner against the stand-in tool, installed under the Windows tool names in
// a temporary folder that is the runner's whole search path.

#include "../tools/patience.h"
#include "../tools/stand_in_tools.h"
#include "../tools/standard_input.h"

#include "platform/linux/posix_command_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace zaruza::platform;
using namespace std::chrono_literals;

namespace {

// The deadline of a run that ends by itself: only a hang reaches it.
constexpr std::chrono::milliseconds RUN_LIMIT = test_patience::HANG;

// A tool that hangs sleeps twice the ceiling of a run that is ended (at its deadline, on
// request, at the output cap): however slow the machine, the two stay apart.
const QByteArray HANG_SLEEP = "sleep_ms=" + QByteArray::number(2 * test_patience::HANG_MS) + "\n";
// A child of the tool's own that lives as long, holding the tool's output open.
const QByteArray HANGING_CHILD = "grandchild_ms=" + QByteArray::number(2 * test_patience::HANG_MS) + "\n";

}  // namespace

class TestCommandRunner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString bin() const { return m_dir.path() + "/bin"; }

    PosixCommandRunner runner() const
    {
        PosixCommandRunner::Options o;
        o.searchPath = {bin().toStdString()};
        return PosixCommandRunner(o);
    }
    void writeToolFile(const QString& name, const QByteArray& bytes) { QVERIFY(writeStandInFile(bin(), name, bytes)); }

    // A run that was ended takes its whole process group along: once it has returned, no
    // process of the tool's is left, the children it started included. They are killed
    // before the run returns, so they are gone within the margin; only one left behind
    // lives on to the ceiling, as the tool's children outlive it.
    void verifyNothingLeftRunning()
    {
        QElapsedTimer since;
        since.start();
        const bool none = wait_until([this] { return standInProcesses(bin()) == 0; });
        QVERIFY2(none, qPrintable(QStringLiteral("%1 process(es) of the tool still run").arg(standInProcesses(bin()))));
        QVERIFY2(since.elapsed() < test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("the tool's processes ran on for %1 ms").arg(since.elapsed())));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(installStandInTools(bin()));
    }
    void init() { resetStandIns(bin()); }

    void argumentsArriveExactly()
    {
        auto r = runner();
        const std::string script = "$a = 1; Write-Output \"x y\" | Out-Null";
        auto run =
            r.run({"powershell", {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script}, std::nullopt});
        QVERIFY(run.ok());
        auto sel = r.run({"explorer.exe", {"/select,", "C:\\My Games\\a b.exe", "", "ü"}, RUN_LIMIT});
        QVERIFY(sel.ok());
        const auto calls = readStandInCalls(bin());
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0],
                 (QList<QByteArray>{"powershell", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                                    QByteArray::fromStdString(script)}));
        QCOMPARE(calls[1], (QList<QByteArray>{"explorer.exe", "/select,", "C:\\My Games\\a b.exe", "", "ü"}));
    }

    void streamsAndExitCode()
    {
        writeToolFile("netsh.stdout", QByteArray("out line\r\n\xff\x00tail", 14));
        writeToolFile("netsh.stderr", "err line\n");
        writeToolFile("netsh.behaviour", "exit=3\n");
        auto r = runner();
        auto run = r.run({"netsh", {"interface", "tcp", "show", "global"}, RUN_LIMIT});
        QVERIFY(run.ok());
        QCOMPARE(run->exitCode, 3u);
        QCOMPARE(QByteArray::fromStdString(run->out), QByteArray("out line\r\n\xff\x00tail", 14));
        QCOMPARE(QByteArray::fromStdString(run->err), QByteArray("err line\n"));

        CommandSpec quiet{"netsh", {"x"}, RUN_LIMIT};
        quiet.discardStderr = true;
        auto q = r.run(quiet);
        QVERIFY(q.ok());
        QVERIFY(q->err.empty());
        QCOMPARE(QByteArray::fromStdString(q->out).left(8), QByteArray("out line"));
    }

    void statefulTools()
    {
        auto r = runner();
        auto active = r.run({"powercfg", {"/getactivescheme"}, RUN_LIMIT});
        QVERIFY(active.ok());
        QCOMPARE(QByteArray::fromStdString(active->out),
                 QByteArray("Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n"));
        QCOMPARE(r.run({"powercfg", {"/setactive", "SCHEME_MIN"}, RUN_LIMIT})->exitCode, 0u);
        QVERIFY(QByteArray::fromStdString(r.run({"powercfg", {"/getactivescheme"}, RUN_LIMIT})->out)
                    .contains("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c  (High performance)"));

        auto set = r.run(
            {"netsh", {"interface", "tcp", "set", "global", "autotuninglevel=disabled", "rss=disabled"}, RUN_LIMIT});
        QCOMPARE(QByteArray::fromStdString(set->out), QByteArray("Ok.\r\n\r\n"));
        const QByteArray shown =
            QByteArray::fromStdString(r.run({"netsh", {"interface", "tcp", "show", "global"}, RUN_LIMIT})->out);
        QVERIFY(shown.contains("Receive-Side Scaling State          : disabled\r\n"));
        QVERIFY(shown.contains("Receive Window Auto-Tuning Level    : disabled\r\n"));
        QVERIFY(shown.indexOf("Receive-Side Scaling") < shown.indexOf("Auto-Tuning Level"));

        writeToolFile("netsh.behaviour", "elevation=1\n");
        auto refused =
            r.run({"netsh", {"interface", "tcp", "set", "global", "autotuninglevel=normal", "rss=enabled"}, RUN_LIMIT});
        QCOMPARE(refused->exitCode, 1u);
        QVERIFY(QByteArray::fromStdString(refused->out).startsWith("The requested operation requires elevation"));
    }

    void hangIsCutAtTheTimeout_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::newRow("sleeping tool") << HANG_SLEEP;
        QTest::newRow("tool ignoring SIGTERM") << HANG_SLEEP + "ignore_term=1\n";
        QTest::newRow("tool with a child of its own") << HANG_SLEEP + HANGING_CHILD;
        QTest::newRow("grandchild holds the pipes") << HANGING_CHILD;
    }
    void hangIsCutAtTheTimeout()
    {
        QFETCH(QByteArray, behaviour);
        writeToolFile("powershell.exe.behaviour", behaviour);
        auto r = runner();
        QElapsedTimer t;
        t.start();
        CommandSpec spec{"powershell.exe", {"-NoLogo", "-NoProfile", "-NonInteractive", "-Command", "x"}, 400ms};
        spec.discardStderr = true;
        auto run = r.run(spec);
        QVERIFY(!run.ok());
        QCOMPARE(run.kind(), ErrorKind::TimedOut);
        const qint64 took = t.elapsed();
        QVERIFY2(took >= 400, "the runner waits for the deadline");
        QVERIFY2(took < 400 + test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("the runner returns at the deadline, not %1 ms later").arg(took - 400)));
        QVERIFY(!run.error().message.empty());
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);  // the ended tool was reaped
        QCOMPARE(errno, ECHILD);
        verifyNothingLeftRunning();
    }

    // A run is reported as timed out only once its deadline has passed. Each round is measured
    // from before the call, so the run's own deadline lies a little later still: a runner that
    // gives up within the last millisecond before it shows up as a round shorter than its
    // time-out.
    void timeoutNeverComesEarly()
    {
        writeToolFile("powershell.exe.behaviour", HANG_SLEEP);
        auto r = runner();
        constexpr auto timeout = 5ms;
        for (int round = 0; round < 40; ++round) {
            CommandSpec spec{"powershell.exe", {"-Command", "x"}, timeout};
            spec.discardStderr = true;
            const auto start = std::chrono::steady_clock::now();
            const auto run = r.run(spec);
            const auto took = std::chrono::steady_clock::now() - start;
            QCOMPARE(run.kind(), ErrorKind::TimedOut);
            QVERIFY2(took >= timeout,
                     qPrintable(QStringLiteral("round %1 ended after %2 us")
                                    .arg(round)
                                    .arg(std::chrono::duration_cast<std::chrono::microseconds>(took).count())));
        }
    }

    void cancelEndsTheRun()
    {
        writeToolFile("powershell.behaviour", HANG_SLEEP + HANGING_CHILD);
        auto r = runner();
        auto flag = std::make_shared<std::atomic<bool>>(false);
        CommandSpec spec{"powershell", {"-NoProfile", "-Command", "x"}, std::nullopt};
        spec.cancel = flag;
        // Cancels once the tool and the child it starts both run, or at the hang ceiling.
        std::chrono::steady_clock::time_point requested;
        std::atomic<bool> bothRan{false};
        std::thread canceller([flag, folder = bin(), &requested, &bothRan] {
            QElapsedTimer started;
            started.start();
            while (!(bothRan = standInProcesses(folder) == 2) && started.elapsed() < test_patience::HANG_MS)
                std::this_thread::sleep_for(5ms);
            requested = std::chrono::steady_clock::now();
            flag->store(true);
        });
        auto run = r.run(spec);
        const auto returned = std::chrono::steady_clock::now();
        canceller.join();
        QCOMPARE(run.kind(), ErrorKind::TimedOut);
        QVERIFY2(bothRan, "the tool and its child were not seen running");
        QCOMPARE(readStandInCalls(bin()).size(), 1);  // cancelled while it ran
        // The runner looks at the flag every 50 ms: it ends the run within that step, not when
        // the tool ends.
        const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(returned - requested);
        QVERIFY2(late < 50ms + test_patience::MARGIN,
                 qPrintable(QStringLiteral("the run ended %1 ms after the request").arg(late.count())));
        verifyNothingLeftRunning();
    }

    // What a child starts with: no signal held back, and each signal at its default but one
    // this process was started with ignored (nohup's SIGHUP), which stays ignored. A signal
    // ignored only since (by a library, say) is given back at its default.
    void childSignals_data()
    {
        QTest::addColumn<bool>("hangUpIgnoredAtStart");
        QTest::newRow("SIGHUP ignored at start") << true;
        QTest::newRow("SIGHUP ignored since") << false;
    }
    void childSignals()
    {
        QFETCH(bool, hangUpIgnoredAtStart);
        writeToolFile("powershell.behaviour", "note_signals=1\n");
        PosixCommandRunner::Options o;
        o.searchPath = {bin().toStdString()};
        o.keptIgnored = hangUpIgnoredAtStart ? std::vector<int>{SIGHUP} : std::vector<int>{};
        const Result<CommandRun> run = [&o] {
            const SignalsIgnored ignored{SIGHUP, SIGPIPE, SIGUSR1};
            const TerminationSignalsHeld held;
            return PosixCommandRunner(o).run({"powershell", {"-Command", "x"}, RUN_LIMIT});
        }();
        QVERIFY(run.ok());
        const auto ignored = standInSignalSet(bin(), "powershell", "SigIgn");
        const auto blocked = standInSignalSet(bin(), "powershell", "SigBlk");
        QVERIFY(ignored && blocked);
        QCOMPARE(has_signal(*ignored, SIGHUP), hangUpIgnoredAtStart);
        for (const int signalNumber : {SIGPIPE, SIGUSR1, SIGTERM, SIGINT})
            QVERIFY2(!has_signal(*ignored, signalNumber), qPrintable(QString::number(signalNumber)));
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY2(!has_signal(*blocked, signalNumber), qPrintable(QString::number(signalNumber)));
    }

    // Nor does it read this process's input: its standard input is the null device.
    void childInputIsTheNullDevice()
    {
        writeToolFile("powershell.behaviour", "note_fds=1\n");
        const Result<CommandRun> run = [this] {
            const StandardInputReplaced input;
            return runner().run({"powershell", {"-Command", "x"}, RUN_LIMIT});
        }();
        QVERIFY(run.ok());
        const auto descriptors = standInDescriptors(bin(), "powershell");
        QVERIFY(descriptors);
        QCOMPARE(descriptors->value(0), QStringLiteral("/dev/null"));
    }

    void notStarted()
    {
        auto r = runner();
        auto missing = r.run({"no-such-tool", {}, 1000ms});
        QCOMPARE(missing.kind(), ErrorKind::NotFound);
        QVERIFY(!missing.error().message.empty());
        QCOMPARE(r.run({"../bin/netsh", {}, 1000ms}).kind(), ErrorKind::InvalidArgument);
        QCOMPARE(r.run({(bin() + "/netsh").toStdString(), {}, 1000ms}).kind(), ErrorKind::InvalidArgument);

        PosixCommandRunner::Options refuse;
        refuse.searchPath = {bin().toStdString()};
        refuse.refuseAll = true;
        QCOMPARE(PosixCommandRunner(refuse).run({"netsh", {"interface", "tcp", "show", "global"}, 1000ms}).kind(),
                 ErrorKind::AccessDenied);
        QVERIFY(readStandInCalls(bin()).isEmpty());  // nothing was started
    }

    // The system would see only the text before a NUL; nothing is started, not even to be
    // refused later.
    void nulInTheCommandIsRefused_data()
    {
        QTest::addColumn<QByteArray>("program");  // "@" stands for a NUL byte
        QTest::addColumn<QByteArray>("argument");
        QTest::newRow("program, last") << QByteArray("netsh@") << QByteArray("show");
        QTest::newRow("program, inside") << QByteArray("net@sh") << QByteArray("show");
        QTest::newRow("argument, first") << QByteArray("netsh") << QByteArray("@show");
        QTest::newRow("argument, inside") << QByteArray("netsh") << QByteArray("sh@ow");
        QTest::newRow("argument, alone") << QByteArray("netsh") << QByteArray("@");
    }
    void nulInTheCommandIsRefused()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, argument);
        program.replace('@', '\0');
        argument.replace('@', '\0');
        const CommandSpec spec{program.toStdString(), {"interface", argument.toStdString()}, 1000ms};
        QCOMPARE(runner().run(spec).kind(), ErrorKind::InvalidArgument);
        PosixCommandRunner::Options refuse;
        refuse.refuseAll = true;
        QCOMPARE(PosixCommandRunner(refuse).run(spec).kind(), ErrorKind::InvalidArgument);
        QVERIFY(readStandInCalls(bin()).isEmpty());
    }

    // A child writing without end is ended with its group once a stream passes the cap, and
    // the run says why; memory stays near the cap.
    void endlessOutputIsCut_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qulonglong>("cap");  // 0: the default
        QTest::newRow("standard output, default cap") << QByteArray("out") << qulonglong(0);
        QTest::newRow("standard error, small cap") << QByteArray("err") << qulonglong(4096);
    }
    void endlessOutputIsCut()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qulonglong, cap);
        QVERIFY(setStandInBehaviour(bin(), "powershell", "endless=" + stream + "\n" + HANGING_CHILD));
        // Reading up to the cap takes as long as the machine needs to pass that many bytes, which
        // on a busy sanitizer build is many seconds: a deadline far past it, and a bound between
        // the two, tell a run ended at the cap from one that read on until its deadline.
        CommandSpec spec{"powershell", {"-NoProfile", "-Command", "x"}, 3 * test_patience::HANG};
        if (cap)
            spec.maxOutputBytes = cap;
        struct rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        QElapsedTimer t;
        t.start();
        auto run = runner().run(spec);
        struct rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        QVERIFY(!run.ok());
        QCOMPARE(run.kind(), ErrorKind::OsError);
        QCOMPARE(run.error().osCode, std::int64_t(EFBIG));
        QVERIFY2(QString::fromStdString(run.error().message).contains("output of powershell was too large"),
                 run.error().message.c_str());
        QVERIFY(t.elapsed() < test_patience::HANG_MS);  // ended at the cap, not at the deadline
        // A sanitizer keeps shadow memory beside every byte.
        const long bound = test_patience::SANITIZER_BUILD ? 8 * 64 * 1024 : 64 * 1024;
        QVERIFY(after.ru_maxrss - before.ru_maxrss < bound);  // kilobytes
        verifyNothingLeftRunning();
    }

    void searchPathNeverMeansTheCurrentFolder()
    {
        const auto dirs = PosixCommandRunner::splitSearchPath("/usr/bin::relative:.:/opt/x/:");
        QCOMPARE(dirs, (std::vector<std::string>{"/usr/bin", "/opt/x/"}));
        PosixCommandRunner empty(PosixCommandRunner::Options{});
        QCOMPARE(empty.run({"netsh", {}, 1000ms}).kind(), ErrorKind::NotFound);
        // Nor do such entries given as folders: the tools lie in the current folder's "bin".
        PosixCommandRunner::Options relative;
        relative.searchPath = {"bin", "", ".", "./bin"};
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const auto run = PosixCommandRunner(relative).run({"netsh", {}, 1000ms});
        QDir::setCurrent(previous);
        QVERIFY2(!run.ok(), "a tool was run from the current folder");
        QCOMPARE(run.kind(), ErrorKind::NotFound);
        QVERIFY(readStandInCalls(bin()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "test_command_runner.moc"
