// Runs a copy of the built program and ends it the way a desktop session or a terminal does,
// with a termination signal: the window must close in order and the program exit normally.

#include "../tools/patience.h"
#include "program_folder.h"

#include "platform/testing/thread_names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/types.h>

namespace {

// True once the child's metrics thread runs, i.e. its main window has been built.
bool window_is_up(qint64 pid) { return zaruza::platform::testing::threadsNamed("ZARUZA-Metrics", long(pid)) > 0; }

// The threads of a process that could take one of the termination signals, as "tid (name)".
// A thread ending while it is read is passed over.
QStringList threads_taking_termination_signals(qint64 pid)
{
    QStringList taking;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + tid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QString name;
        bool read = false;
        quint64 blocked = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("SigBlk:"))
                blocked = line.mid(7).trimmed().toULongLong(&read, 16);
        }
        if (!read)
            continue;
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
            if (!(blocked & (quint64(1) << (signal_number - 1)))) {
                taking.append(QStringLiteral("%1 (%2)").arg(tid, name));
                break;
            }
        }
    }
    return taking;
}

}  // namespace

class TestProgramSignals : public QObject {
    Q_OBJECT

private slots:
    void signal_closes_the_window_in_order_data()
    {
        QTest::addColumn<QList<int>>("signals_sent");
        QTest::addColumn<bool>("keep_sending");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << false << QStringList{"SIGTERM"};
        QTest::newRow("SIGINT") << QList<int>{SIGINT} << false << QStringList{"SIGINT"};
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << false << QStringList{"SIGHUP"};
        // A second signal while the window closes changes nothing: one close, named after the
        // signal handled first. When both are pending at once the kernel hands over the lower
        // number first, so either may be that one. Sent as the window's first worker thread
        // starts, the second one finds the window's thread with the first one pending.
        QTest::newRow("SIGTERM, then SIGINT")
            << QList<int>{SIGTERM, SIGINT} << false << QStringList{"SIGTERM", "SIGINT"};
        // Nor does one that comes once the window is closed, while the program ends.
        QTest::newRow("SIGTERM, then SIGINT until it ends")
            << QList<int>{SIGTERM, SIGINT} << true << QStringList{"SIGTERM", "SIGINT"};
    }

    void signal_closes_the_window_in_order()
    {
        QFETCH(QList<int>, signals_sent);
        QFETCH(bool, keep_sending);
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
        // A signal is handed to any thread that does not hold it back. Only the window's
        // thread acts on one, and a thread that is starting may lose it (ThreadSanitizer's
        // runtime does), so every thread holds them back and the window's thread reads them.
        const QStringList taking = threads_taking_termination_signals(pid);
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
        if (!ended)
            ended = process.waitForFinished(program_folder::PROGRAM_RUN_MS);
        QVERIFY2(ended, "the program did not end");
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
