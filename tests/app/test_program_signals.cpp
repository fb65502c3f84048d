// Runs a copy of the built program and ends it the way a desktop session or a terminal does,
// with a termination signal: the window must close in order and the program exit normally.

#include "../tools/patience.h"
#include "program_folder.h"

#include "platform/testing/thread_names.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/types.h>

namespace {

// True once the child's metrics thread runs, i.e. its main window has been built.
bool window_is_up(qint64 pid) { return zaruza::platform::testing::threadsNamed("ZARUZA-Metrics", long(pid)) > 0; }

}  // namespace

class TestProgramSignals : public QObject {
    Q_OBJECT

private slots:
    void signal_closes_the_window_in_order_data()
    {
        QTest::addColumn<QList<int>>("signals_sent");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << QStringList{"SIGTERM"};
        QTest::newRow("SIGINT") << QList<int>{SIGINT} << QStringList{"SIGINT"};
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << QStringList{"SIGHUP"};
        // A second signal while the window closes changes nothing: one close, named after the
        // signal handled first. When both are pending at once the kernel hands over the lower
        // number first, so either may be that one.
        QTest::newRow("SIGTERM, then SIGINT") << QList<int>{SIGTERM, SIGINT} << QStringList{"SIGTERM", "SIGINT"};
    }

    void signal_closes_the_window_in_order()
    {
        QFETCH(QList<int>, signals_sent);
        QFETCH(QStringList, names);

        QTemporaryDir dir;
        const QString program = program_folder::prepare(dir);
        QVERIFY(!program.isEmpty());
        QProcessEnvironment env = program_folder::environment(dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess process;
        QVERIFY(program_folder::start(process, program, dir, env));
        const qint64 pid = process.processId();
        (void)wait_until([&] { return window_is_up(pid) || process.state() != QProcess::Running; },
                         program_folder::PROGRAM_RUN_MS);
        QVERIFY2(window_is_up(pid), "the program's window did not come up");

        // Sent back to back: the child cannot have been reaped in between, as that needs this
        // test's event loop.
        for (const int signal_number : signals_sent)
            QCOMPARE(::kill(pid_t(pid), signal_number), 0);
        QVERIFY2(process.waitForFinished(program_folder::PROGRAM_RUN_MS), "the program did not end");
        // The program's own lines only; the offscreen platform adds warnings of its own.
        QStringList own_lines;
        for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("ZARUZA:")))
                own_lines.append(line);
        }

        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(own_lines.size(), 2);
        const QString handled = own_lines[0].section(u' ', 1, 1);
        QVERIFY2(names.contains(handled), qPrintable(own_lines[0]));
        QCOMPARE(own_lines[0], QStringLiteral("ZARUZA: %1 received, closing the window").arg(handled));
        QCOMPARE(own_lines[1], QStringLiteral("ZARUZA: the window is closed"));
    }
};

QTEST_GUILESS_MAIN(TestProgramSignals)
#include "test_program_signals.moc"
