// CPU, memory and disk figures: arithmetic on fixture files, and one plausibility pass over
// the real ones.

#include "platform/linux/linux_system_stats.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <sys/statvfs.h>

using namespace zaruza::platform;

class TestSystemStats : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString stat() const { return m_dir.path() + "/stat"; }
    QString meminfo() const { return m_dir.path() + "/meminfo"; }
    void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    LinuxSystemStats fixture() const
    {
        return LinuxSystemStats(PathMap::hostDefault(), stat().toStdString(), meminfo().toStdString());
    }

private slots:
    void cpuLoadSincePreviousQuery()
    {
        auto stats = fixture();
        write(stat(), "cpu  100 0 100 800 0 0 0 0 50 0\ncpu0 1 2 3 4\n");
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 20.0);  // first query: since boot
        // 200 busy of 400 (guest time is part of user time and not counted twice)
        write(stat(), "cpu  250 0 150 1000 0 0 0 0 90 0\n");
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 50.0);
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 0.0);  // nothing happened since
        write(stat(), "cpu  251 0 150 1002 0 0 0 0 90 0\n");
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 33.3);  // one decimal
        write(stat(), "cpu  100 0 100 800 0 0 0 0 0 0\n");
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 0.0);  // counters that went back: no load

        auto older = fixture();  // old kernels give the first four figures only
        write(stat(), "cpu  100 0 100 800\n");
        QCOMPARE(older.cpuLoadSincePrevious().value_or(-1.0), 20.0);
    }

    void eachThreadKeepsItsOwnReading()
    {
        auto stats = fixture();
        write(stat(), "cpu  100 0 0 100 0 0 0 0 0 0\n");
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 50.0);
        write(stat(), "cpu  100 0 0 300 0 0 0 0 0 0\n");
        double other = -1;
        std::thread([&] { other = stats.cpuLoadSincePrevious().value_or(-1); }).join();
        QCOMPARE(other, 25.0);  // the new thread measures since boot
        QCOMPARE(stats.cpuLoadSincePrevious().value(), 0.0);  // this thread: only idle time since
    }

    void unreadableFiguresAreErrors()
    {
        LinuxSystemStats missing(PathMap::hostDefault(), (m_dir.path() + "/none").toStdString(),
                                 (m_dir.path() + "/none").toStdString());
        QVERIFY(!missing.cpuLoadSincePrevious().ok());
        QVERIFY(!missing.memoryLoad().ok());
        write(meminfo(), "MemTotal: 0 kB\nMemAvailable: 0 kB\n");
        QVERIFY(!fixture().memoryLoad().ok());
        write(meminfo(), "MemTotal: 1000 kB\nMemFree: 100 kB\n");  // no MemAvailable: not all free
        QVERIFY(!fixture().memoryLoad().ok());
        // Only the summary line counts, and only with at least four figures.
        for (const char* text : {"cpu0 100 0 100 800\n", "cpu  100 0 100\n", "intr 100 0 100 800\n"}) {
            write(stat(), text);
            QVERIFY2(!fixture().cpuLoadSincePrevious().ok(), text);
        }
    }

    void memoryLoad()
    {
        write(meminfo(), "MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    250 kB\n");
        QCOMPARE(fixture().memoryLoad().value(), 75.0);
        write(meminfo(), "MemTotal:       1000 kB\nMemAvailable:   1200 kB\n");
        QCOMPARE(fixture().memoryLoad().value_or(-1.0), 0.0);  // more available than there is: none used
    }

    void realFiguresArePlausible()
    {
        LinuxSystemStats stats(PathMap::hostDefault());
        auto cpu = stats.cpuLoadSincePrevious();
        QVERIFY(cpu.ok() && *cpu >= 0.0 && *cpu <= 100.0);
        auto mem = stats.memoryLoad();
        QVERIFY(mem.ok() && *mem > 0.0 && *mem <= 100.0);
        auto disk = stats.diskUsage("C:\\");
        QVERIFY(disk.ok());
        QVERIFY(disk->total > 0 && disk->free <= disk->total);
        const double expected = roundToTenth(double(disk->total - disk->free) / double(disk->total) * 100.0);
        QCOMPARE(disk->usedPercent, expected);
        // The same share df shows: blocks reserved for others count neither as used nor free.
        struct statvfs st {};
        QCOMPARE(::statvfs("/", &st), 0);
        const double used = double(st.f_blocks - st.f_bfree);
        QVERIFY(qAbs(disk->usedPercent - used / (used + double(st.f_bavail)) * 100.0) < 1.0);
        QCOMPARE(stats.diskUsage("Q:\\").kind(), ErrorKind::NotFound);
        QVERIFY(!stats.diskUsage("C:\\no\\such\\folder").ok());
        auto nul = stats.diskUsage(std::string("C:\\\0x", 4));
        QVERIFY(!nul.ok() && nul.kind() == ErrorKind::InvalidArgument);
    }

    void roundsHalfToEven()
    {
        QCOMPARE(roundToTenth(12.25), 12.2);
        QCOMPARE(roundToTenth(12.35), 12.3);  // 12.35 is stored just below the half
        QCOMPARE(roundToTenth(0.05), 0.1);
    }
};

QTEST_GUILESS_MAIN(TestSystemStats)
#include "test_system_stats.moc"
