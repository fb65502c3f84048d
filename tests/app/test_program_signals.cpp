// Runs a copy of the built program and ends it the way a desktop session or a terminal does,
// with a termination signal: the window must close in order and the program exit normally.

#include "../tools/patience.h"
#include "../tools/signal_sets.h"
#include "../tools/stand_in_tools.h"
#include "program_folder.h"

#include "platform/sim/sim_machine.h"
#include "platform/testing/thread_names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

#include <sys/prctl.h>
#include <sys/types.h>

namespace {

// True once the child's metrics thread runs, i.e. its main window has been built.
bool window_is_up(qint64 pid) { return zaruza::platform::testing::threadsNamed("ZARUZA-Metrics", long(pid)) > 0; }

// The threads of a process that could take one of the given signals, as "tid (name)". A
// thread ending while it is read is passed over.
QStringList threads_taking(qint64 pid, const QList<int>& signal_numbers)
{
    QStringList taking;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = tasks + u'/' + tid;
        const auto blocked = signal_set(folder + QStringLiteral("/status"), "SigBlk");
        if (!blocked)
            continue;
        for (const int signal_number : signal_numbers) {
            if (!has_signal(*blocked, signal_number)) {
                QFile comm(folder + QStringLiteral("/comm"));
                const QString name =
                    comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
                taking.append(QStringLiteral("%1 (%2)").arg(tid, name));
                break;
            }
        }
    }
    return taking;
}

// The program's own lines on its standard error; each platform adds warnings of its own.
QStringList own_lines(QProcess& process)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("ZARUZA:")))
            lines.append(line);
    }
    return lines;
}

// A private X server (Xvfb) for as long as it lives: the desktop platform's event thread
// starts before the program's window, unlike the offscreen one's.
class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(test_patience::HANG_MS))
                m_server.kill();
            m_server.waitForFinished(test_patience::HANG_MS);
        }
    }

    // ":N" once the server takes clients; empty, with the reason in `error`, when it cannot.
    QString name(QString& error)
    {
        if (!m_name.isEmpty())
            return m_name;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            error = QStringLiteral("Xvfb is not installed (./test.sh installs it)");
            return {};
        }
        // It picks a free display and tells its number once it is ready; it goes with the
        // test, also with one that crashes.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.setStandardInputFile(QProcess::nullDevice());
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(program,
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QByteArray told;
        while (!told.contains('\n') && m_server.waitForReadyRead(test_patience::HANG_MS))
            told += m_server.readAllStandardOutput();
        bool read = false;
        const int number = told.trimmed().toInt(&read);
        if (!read) {
            error = QStringLiteral("Xvfb did not start: ") + QString::fromUtf8(m_server.readAllStandardError());
            return {};
        }
        m_name = QStringLiteral(":%1").arg(number);
        return m_name;
    }

private:
    QProcess m_server;
    QString m_name;
};

}  // namespace

class TestProgramSignals : public QObject {
    Q_OBJECT

    VirtualDisplay m_display;

    // Starts a copy of the program on the given platform ("offscreen" or "xcb"), on the host or
    // on the simulated machine at `machine`, and waits for its window; `modifier` runs in the
    // child just before the program does.
    void start_program(QProcess& process, const QTemporaryDir& dir, const QString& platform,
                       std::function<void()> modifier = {}, const QString& machine = {})
    {
        const QString program = program_folder::prepare(dir);
        QVERIFY(!program.isEmpty());
        QProcessEnvironment env = program_folder::environment(dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!machine.isEmpty())
            env.insert(QStringLiteral("ZARUZA_SIM_ROOT"), machine);
        else
            env.remove(QStringLiteral("ZARUZA_SIM_ROOT"));
        if (platform == u"xcb") {
            QString error;
            const QString display = m_display.name(error);
            QVERIFY2(!display.isEmpty(), qPrintable(error));
            env.insert(QStringLiteral("DISPLAY"), display);
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            env.remove(QStringLiteral("XAUTHORITY"));
            // There Qt runs threads of its own (X events, D-Bus for accessibility) that hand
            // memory to each other under Qt's locks, which ThreadSanitizer cannot see and no
            // suppression can name: in this run it checks what instrumented code does.
            const QString tsan = QStringLiteral("TSAN_OPTIONS");
            if (env.contains(tsan))
                env.insert(tsan, env.value(tsan) + QStringLiteral(":ignore_noninstrumented_modules=1"));
        }
        if (modifier)
            process.setChildProcessModifier(modifier);
        QVERIFY(program_folder::start(process, program, dir, env));
        const qint64 pid = process.processId();
        (void)wait_until([&] { return window_is_up(pid) || process.state() != QProcess::Running; },
                         program_folder::PROGRAM_RUN_MS);
        QVERIFY2(window_is_up(pid), "the program's window did not come up");
    }

    // Waits for the program's end: a normal exit with status 0, after the two lines of a close
    // for one of `names`.
    static void verify_closed_in_order(QProcess& process, const QStringList& names)
    {
        QVERIFY2(process.state() == QProcess::NotRunning || process.waitForFinished(program_folder::PROGRAM_RUN_MS),
                 "the program did not end");
        const QStringList lines = own_lines(process);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(lines.size(), 2);
        const QString handled = lines[0].section(u' ', 1, 1);
        QVERIFY2(names.contains(handled), qPrintable(lines[0]));
        QCOMPARE(lines[0], QStringLiteral("ZARUZA: %1 received, closing the window").arg(handled));
        QCOMPARE(lines[1], QStringLiteral("ZARUZA: the window is closed"));
    }

private slots:
    void signal_closes_the_window_in_order_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QList<int>>("signals_sent");
        QTest::addColumn<bool>("keep_sending");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("SIGTERM") << "offscreen" << QList<int>{SIGTERM} << false << QStringList{"SIGTERM"};
        QTest::newRow("SIGINT") << "offscreen" << QList<int>{SIGINT} << false << QStringList{"SIGINT"};
        QTest::newRow("SIGHUP") << "offscreen" << QList<int>{SIGHUP} << false << QStringList{"SIGHUP"};
        // A second signal while the window closes changes nothing: one close, named after the
        // signal handled first. When both are pending at once the kernel hands over the lower
        // number first, so either may be that one. Sent as the window's first worker thread
        // starts, the second one finds the window's thread with the first one pending.
        QTest::newRow("SIGTERM, then SIGINT")
            << "offscreen" << QList<int>{SIGTERM, SIGINT} << false << QStringList{"SIGTERM", "SIGINT"};
        // Nor does one that comes once the window is closed, while the program ends.
        QTest::newRow("SIGTERM, then SIGINT until it ends")
            << "offscreen" << QList<int>{SIGTERM, SIGINT} << true << QStringList{"SIGTERM", "SIGINT"};
        // On the desktop platform Qt starts its X event thread with the application object,
        // before anything of the program's own: it must hold the signals as well.
        QTest::newRow("SIGTERM on the desktop platform")
            << "xcb" << QList<int>{SIGTERM} << false << QStringList{"SIGTERM"};
    }

    void signal_closes_the_window_in_order()
    {
        QFETCH(QString, platform);
        QFETCH(QList<int>, signals_sent);
        QFETCH(bool, keep_sending);
        QFETCH(QStringList, names);

        QTemporaryDir dir;
        QProcess process;
        start_program(process, dir, platform);
        if (QTest::currentTestFailed())
            return;
        const qint64 pid = process.processId();
        // A signal is handed to any thread that does not hold it back. Only the window's
        // thread acts on one, and a thread that is starting may lose it (ThreadSanitizer's
        // runtime does), so every thread holds them back and the window's thread reads them.
        const QStringList taking = threads_taking(pid, {SIGTERM, SIGINT, SIGHUP});
        QVERIFY2(
            taking.isEmpty(),
            qPrintable(QStringLiteral("these threads take termination signals: ") + taking.join(QStringLiteral(", "))));

        // Sent back to back: the child cannot have been reaped in between, as that needs this
        // test's event loop, and it is not reaped while a wait for its end says it has not ended.
        for (const int signal_number : signals_sent)
            QCOMPARE(::kill(pid_t(pid), signal_number), 0);
        bool ended = false;
        QElapsedTimer sending;
        sending.start();
        while (keep_sending && !ended && sending.elapsed() < program_folder::PROGRAM_RUN_MS) {
            QCOMPARE(::kill(pid_t(pid), signals_sent.last()), 0);
            ended = process.waitForFinished(1);
        }
        verify_closed_in_order(process, names);
    }

    // Started with SIGHUP ignored, as nohup starts it, the program leaves it ignored, and so do
    // the programs it starts (its health check's PowerShell, on a simulated machine): the end
    // of the terminal's session closes neither, and SIGTERM still closes the program in order.
    // Started with SIGHUP at its default, both take it.
    void a_signal_ignored_at_start_stays_ignored_data()
    {
        QTest::addColumn<bool>("ignored_at_start");
        QTest::newRow("SIGHUP ignored at start") << true;
        QTest::newRow("SIGHUP at its default") << false;
    }

    void a_signal_ignored_at_start_stays_ignored()
    {
        QFETCH(bool, ignored_at_start);
        QTemporaryDir dir;
        const auto root = zaruza::platform::SimMachine::initialise(dir.filePath("machine").toStdString());
        QVERIFY(root.ok());
        const QString tools = QString::fromStdString(zaruza::platform::SimMachine(*root).binFolder());
        QVERIFY(installStandInTools(tools, {"powershell.exe"}));
        QVERIFY(setStandInBehaviour(tools, "powershell.exe", "note_signals=1\n"));

        QProcess process;
        start_program(
            process, dir, QStringLiteral("offscreen"),
            [ignored_at_start] { ::signal(SIGHUP, ignored_at_start ? SIG_IGN : SIG_DFL); },
            QString::fromStdString(*root));
        if (QTest::currentTestFailed())
            return;
        const qint64 pid = process.processId();
        const auto ignored = signal_set(QStringLiteral("/proc/%1/status").arg(pid), "SigIgn");
        QVERIFY(ignored);
        QCOMPARE(has_signal(*ignored, SIGHUP), ignored_at_start);
        const QList<int> taken = ignored_at_start ? QList<int>{SIGTERM, SIGINT} : QList<int>{SIGTERM, SIGINT, SIGHUP};
        const QStringList taking = threads_taking(pid, taken);
        QVERIFY2(
            taking.isEmpty(),
            qPrintable(QStringLiteral("these threads take termination signals: ") + taking.join(QStringLiteral(", "))));

        // What the health check starts: SIGHUP as the program was given it, the other two at
        // their default, and none of them held back.
        TRY_VERIFY(standInSignalSet(tools, "powershell.exe", "SigBlk").has_value());
        const auto child_ignored = standInSignalSet(tools, "powershell.exe", "SigIgn");
        const auto child_blocked = standInSignalSet(tools, "powershell.exe", "SigBlk");
        QVERIFY(child_ignored && child_blocked);
        QCOMPARE(has_signal(*child_ignored, SIGHUP), ignored_at_start);
        for (const int signal_number : {SIGTERM, SIGINT}) {
            QVERIFY(!has_signal(*child_ignored, signal_number));
            QVERIFY(!has_signal(*child_blocked, signal_number));
        }
        QVERIFY(!has_signal(*child_blocked, SIGHUP));

        // Were SIGHUP held while ignored, the window's thread would read it first: the kernel
        // hands over the lower number first when both wait.
        QCOMPARE(::kill(pid_t(pid), SIGHUP), 0);
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        verify_closed_in_order(process, {ignored_at_start ? QStringLiteral("SIGTERM") : QStringLiteral("SIGHUP")});
    }
};

QTEST_GUILESS_MAIN(TestProgramSignals)
#include "test_program_signals.moc"
