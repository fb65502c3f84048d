// The JSON file registry: names without regard to case, absent kept apart from refused,
// writes that survive a killed writer, and readers alongside a writer. Also the file helpers
// beneath it: appends, locks and names holding a NUL byte.

#include "../tools/child_process.h"
#include "../tools/refused_writes.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"
#include "platform/sim/file_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zaruza::platform;

namespace {

const char* const kGpuKey = "Software\\Microsoft\\DirectX\\UserGpuPreferences";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

Q_DECLARE_METATYPE(zaruza::platform::ErrorKind)

class TestRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_n = 0;
    QString freshFile() { return m_dir.filePath(QString("registry-%1.json").arg(++m_n)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void namesIgnoreCaseAndKeepTheirs()
    {
        const QString file = freshFile();
        const std::string exe = "C:\\Games\\Foo\\Foo.exe";
        {
            FileRegistry reg(file.toStdString());
            QVERIFY(reg.setString(Hive::CurrentUser, kGpuKey, exe, "GpuPreference=2;").ok());
            // Same name in another case replaces the data; the name keeps its first spelling.
            QVERIFY(reg.setString(Hive::CurrentUser, "SOFTWARE\\microsoft\\directx\\usergpupreferences",
                                  "c:\\games\\foo\\FOO.EXE", "GpuPreference=1;")
                        .ok());
        }
        FileRegistry reg(file.toStdString());  // what was written is what is read back
        auto v =
            reg.query(Hive::CurrentUser, "software\\MICROSOFT\\DirectX\\UserGpuPreferences", "C:\\GAMES\\foo\\foo.exe");
        QVERIFY(v.ok());
        QCOMPARE(v->type, RegValue::Type::Sz);
        QCOMPARE(QString::fromStdString(v->text), QString("GpuPreference=1;"));
        QVERIFY(readAll(file).contains("C:\\\\Games\\\\Foo\\\\Foo.exe"));

        // The value name is one name: its "\" are not key separators.
        QCOMPARE(reg.query(Hive::CurrentUser, kGpuKey, "C:\\Games").kind(), ErrorKind::NotFound);
        auto below = reg.subkeys(Hive::CurrentUser, kGpuKey);
        QVERIFY(below.ok());
        QVERIFY(below->empty());
        auto above = reg.subkeys(Hive::CurrentUser, "software\\microsoft\\DIRECTX");
        QVERIFY(above.ok());
        QCOMPARE(*above, std::vector<std::string>{"UserGpuPreferences"});
        // The other hive is another tree.
        QCOMPARE(reg.query(Hive::LocalMachine, kGpuKey, exe).kind(), ErrorKind::NotFound);
    }

    void handWrittenFileTypesAndSubkeys()
    {
        const QString file = freshFile();
        writeText(file, R"({
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\B-Game": {
    "values": {"DisplayName": "B Game", "EstimatedSize": 2048,
               "InstallLocation": {"type": "REG_EXPAND_SZ", "data": "%ProgramFiles%\\B"},
               "Big": {"type": "REG_QWORD", "data": 5000000000}}
  },
  "hkey_local_machine\\software\\microsoft\\windows\\currentversion\\uninstall\\a-tool": {},
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\c\\deeper": {}
})");
        FileRegistry reg(file.toStdString());
        const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
        auto names = reg.subkeys(Hive::LocalMachine, key);
        QVERIFY(names.ok());
        QCOMPARE(*names, (std::vector<std::string>{"a-tool", "B-Game", "c"}));
        auto size = reg.query(Hive::LocalMachine, key + "\\b-game", "estimatedsize");
        QVERIFY(size.ok() && size->type == RegValue::Type::Dword && size->number == 2048);
        auto location = reg.query(Hive::LocalMachine, key + "\\B-Game", "InstallLocation");
        QVERIFY(location.ok() && location->type == RegValue::Type::ExpandSz);
        QCOMPARE(QString::fromStdString(location->text), QString("%ProgramFiles%\\B"));  // never expanded
        auto big = reg.query(Hive::LocalMachine, key + "\\B-Game", "Big");
        QVERIFY(big.ok() && big->type == RegValue::Type::Qword && big->number == 5000000000ull);
        // A key that exists only because a key below it is listed.
        QVERIFY(reg.subkeys(Hive::LocalMachine, key + "\\C").ok());
    }

    void absentAgainstRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<ErrorKind>("kind");
        QTest::newRow("missing key") << "Software\\Nobody"
                                     << "X" << ErrorKind::NotFound;
        QTest::newRow("missing value") << "Software\\Open"
                                       << "Nothing" << ErrorKind::NotFound;
        QTest::newRow("denied key") << "software\\LOCKED"
                                    << "Secret" << ErrorKind::AccessDenied;
        QTest::newRow("bad key name") << "Software\\\\Open"
                                      << "X" << ErrorKind::InvalidArgument;
    }
    void absentAgainstRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(ErrorKind, kind);
        const QString file = freshFile();
        writeText(file, R"({"HKEY_CURRENT_USER\\Software\\Open": {"values": {"A": "1"}},
                            "HKEY_CURRENT_USER\\Software\\Locked": {"denied": true, "values": {"Secret": "s"}}})");
        FileRegistry reg(file.toStdString());
        auto v = reg.query(Hive::CurrentUser, key.toStdString(), name.toStdString());
        QVERIFY(!v.ok());
        QCOMPARE(v.kind(), kind);
        if (kind == ErrorKind::AccessDenied) {
            QCOMPARE(reg.setString(Hive::CurrentUser, key.toStdString(), name.toStdString(), "x").kind(), kind);
            QCOMPARE(reg.subkeys(Hive::CurrentUser, key.toStdString()).kind(), kind);
        }
    }

    void damagedFileIsNeverOverwritten()
    {
        const QString file = freshFile();
        const QByteArray damaged = R"({"HKEY_CURRENT_USER\\Software\\A": {"values": {"x": )";
        writeText(file, damaged);
        FileRegistry reg(file.toStdString());
        auto v = reg.query(Hive::CurrentUser, "Software\\A", "x");
        QCOMPARE(v.kind(), ErrorKind::OsError);  // neither "absent" nor a fresh empty store
        QCOMPARE(reg.setString(Hive::CurrentUser, "Software\\A", "x", "new").kind(), ErrorKind::OsError);
        QCOMPARE(readAll(file), damaged);
    }

    void deleteValueCreatesTheKeyAndToleratesAbsence()
    {
        FileRegistry reg(freshFile().toStdString());
        QVERIFY(reg.deleteValue(Hive::CurrentUser, kGpuKey, "C:\\A.exe").ok());
        QVERIFY(reg.subkeys(Hive::CurrentUser, kGpuKey).ok());  // the key now exists
        QVERIFY(reg.setValue(Hive::CurrentUser, kGpuKey, "C:\\A.exe", RegValue::dword(7)).ok());
        QVERIFY(reg.setString(Hive::CurrentUser, kGpuKey, "c:\\a.exe", "").ok());  // replaces data and type
        auto v = reg.query(Hive::CurrentUser, kGpuKey, "C:\\A.exe");
        QVERIFY(v.ok() && v->type == RegValue::Type::Sz && v->text.empty());
        QVERIFY(reg.deleteValue(Hive::CurrentUser, kGpuKey, "C:\\a.EXE").ok());
        QCOMPARE(reg.query(Hive::CurrentUser, kGpuKey, "C:\\A.exe").kind(), ErrorKind::NotFound);
    }

    void changesMadeByOthersAreSeen()
    {
        const QString file = freshFile();
        FileRegistry reg(file.toStdString());
        QVERIFY(reg.setString(Hive::CurrentUser, "Software\\A", "mine", "1").ok());
        // Another writer replaces the file (as a second copy of the program or a script would).
        FileRegistry other(file.toStdString());
        QVERIFY(other.setString(Hive::CurrentUser, "Software\\A", "theirs", "2").ok());
        QCOMPARE(QString::fromStdString(reg.query(Hive::CurrentUser, "Software\\A", "theirs")->text), QString("2"));
        // A later write keeps their value instead of writing back a stale copy.
        QVERIFY(reg.setString(Hive::CurrentUser, "Software\\A", "mine", "3").ok());
        QCOMPARE(QString::fromStdString(
                     FileRegistry(file.toStdString()).query(Hive::CurrentUser, "Software\\A", "theirs")->text),
                 QString("2"));
    }

    void killedWriterLeavesAWholeFile()
    {
        const QString file = freshFile();
        const std::string path = file.toStdString();
        {
            FileRegistry reg(path);
            QVERIFY(reg.setString(Hive::CurrentUser, "Software\\T", "round", "0").ok());
        }
        const QByteArray before = readAll(file);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // A file-size limit below the new file's size kills the writer (SIGXFSZ) in the
            // middle of writing it out.
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 100000;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            FileRegistry reg(path);
            (void)reg.setString(Hive::CurrentUser, "Software\\T", "bulk", std::string(300000, 'x'));
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);

        QCOMPARE(readAll(file), before);
        FileRegistry after(path);
        QCOMPARE(QString::fromStdString(after.query(Hive::CurrentUser, "Software\\T", "round")->text), QString("0"));
        QCOMPARE(after.query(Hive::CurrentUser, "Software\\T", "bulk").kind(), ErrorKind::NotFound);
        // The torn temporary file left behind disturbs neither reading nor the next write; it
        // goes once nothing was written to it for an hour (until then its writer may be one
        // this process cannot see).
        const QStringList torn = QDir(m_dir.path()).entryList({QString("registry-%1.tmp.*").arg(m_n)}, QDir::Files);
        QCOMPARE(torn.size(), 1);
        QVERIFY(after.setString(Hive::CurrentUser, "Software\\T", "round", "1").ok());
        QCOMPARE(QDir(m_dir.path()).entryList({QString("registry-%1.tmp.*").arg(m_n)}, QDir::Files), torn);
        const struct timeval hourAgo[2] = {{::time(nullptr) - 3700, 0}, {::time(nullptr) - 3700, 0}};
        QCOMPARE(::utimes(QFile::encodeName(m_dir.filePath(torn[0])).constData(), hourAgo), 0);
        QVERIFY(after.setString(Hive::CurrentUser, "Software\\T", "round", "2").ok());
        QVERIFY(QDir(m_dir.path()).entryList({QString("registry-%1.tmp.*").arg(m_n)}, QDir::Files).isEmpty());
        QCOMPARE(QString::fromStdString(FileRegistry(path).query(Hive::CurrentUser, "Software\\T", "round")->text),
                 QString("2"));
    }

    void nulInANameIsRefused()
    {
        const QString file = freshFile();
        FileRegistry reg(file.toStdString());
        const std::string nul("a\0b", 3);
        QCOMPARE(reg.setString(Hive::CurrentUser, "Software\\" + nul, "x", "1").kind(), ErrorKind::InvalidArgument);
        QCOMPARE(reg.setString(Hive::CurrentUser, "Software\\A", nul, "1").kind(), ErrorKind::InvalidArgument);
        QCOMPARE(reg.setString(Hive::CurrentUser, "Software\\A", "x", nul).kind(), ErrorKind::InvalidArgument);
        QCOMPARE(reg.deleteValue(Hive::CurrentUser, "Software\\A", nul).kind(), ErrorKind::InvalidArgument);
        QCOMPARE(reg.query(Hive::CurrentUser, "Software\\" + nul, "x").kind(), ErrorKind::InvalidArgument);
        QCOMPARE(reg.subkeys(Hive::CurrentUser, nul).kind(), ErrorKind::InvalidArgument);
        QVERIFY(!QFile::exists(file));
    }

    // A link planted at the registry file itself, where every write goes, or where a log is
    // appended: neither is followed, so the file a link names keeps every byte.
    void plantedLinksAreNotFollowed()
    {
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim.json");
        QVERIFY(FileRegistry(victim.toStdString()).setString(Hive::CurrentUser, "Software\\Kept", "y", "kept").ok());
        const QByteArray precious = readAll(victim);
        QVERIFY(!precious.isEmpty());
        const QString file = freshFile();
        QVERIFY(QFile::link(victim, file));
        FileRegistry reg(file.toStdString());
        QVERIFY(reg.setString(Hive::CurrentUser, "Software\\A", "x", "1").ok());
        QCOMPARE(readAll(victim), precious);
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(
            QString::fromStdString(FileRegistry(file.toStdString()).query(Hive::CurrentUser, "Software\\A", "x")->text),
            QString("1"));

        const QString log = m_dir.filePath("opened-uris.log");
        writeText(victim, "precious");
        QVERIFY(QFile::link(victim, log));
        QVERIFY(!appendLine(log.toStdString(), "{\"uri\":\"steam://run\"}").ok());
        QCOMPARE(readAll(victim), QByteArray("precious"));
    }

    // A change that would make the file larger than its readers take is refused, so the file
    // stays one that loads.
    void oversizedChangeIsRefused()
    {
        const QString file = freshFile();
        FileRegistry reg(file.toStdString());
        QVERIFY(reg.setString(Hive::CurrentUser, "Software\\A", "x", "1").ok());
        const QByteArray before = readAll(file);
        const Status big = reg.setString(Hive::CurrentUser, "Software\\A", "big", std::string(kMaxJsonFileBytes, 'x'));
        QVERIFY(!big.ok());
        QCOMPARE(big.kind(), ErrorKind::InvalidArgument);
        QCOMPARE(readAll(file), before);
        QVERIFY(FileRegistry(file.toStdString()).query(Hive::CurrentUser, "Software\\A", "x").ok());
    }

    // A write or an append into a folder not made yet makes it.
    void writesMakeTheirFolder()
    {
        const QString folder = m_dir.filePath("made/below");
        QVERIFY(writeFileAtomically((folder + "/file.json").toStdString(), "{}").ok());
        QCOMPARE(readAll(folder + "/file.json"), QByteArray("{}"));
        QVERIFY(appendLine((folder + "/logs/a.log").toStdString(), "line").ok());
        QCOMPARE(readAll(folder + "/logs/a.log"), QByteArray("line\n"));
    }

    // A read takes at most its bound. A file over it is refused by its size; a file that
    // reports a size of 0 though it holds more (the system's own files under /proc) is
    // stopped by the read itself, also through a link planted in a file's place.
    void readsStopAtTheirBound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("taken");
        QTest::newRow("as large as the bound") << "bound.txt" << true;
        QTest::newRow("larger than the bound") << "over.txt" << false;
        QTest::newRow("a size of 0, more inside") << "/proc/self/status" << false;
        QTest::newRow("a link to such a file") << "status-link.json" << false;
    }
    void readsStopAtTheirBound()
    {
        QFETCH(QString, path);
        QFETCH(bool, taken);
        constexpr std::size_t kBound = 64;
        QCOMPARE(QFileInfo("/proc/self/status").size(), 0);
        QVERIFY(readWholeFile("/proc/self/status").value_or(std::string()).size() > kBound);
        writeText(m_dir.filePath("bound.txt"), QByteArray(kBound, 'b'));
        writeText(m_dir.filePath("over.txt"), QByteArray(kBound + 1, 'o'));
        QFile::remove(m_dir.filePath("status-link.json"));
        QVERIFY(QFile::link("/proc/self/status", m_dir.filePath("status-link.json")));
        const std::string file = (path.startsWith('/') ? path : m_dir.filePath(path)).toStdString();

        const auto read = readWholeFile(file, kBound);
        QCOMPARE(read.ok(), taken);
        if (taken) {
            QCOMPARE(read->size(), kBound);
            return;
        }
        QCOMPARE(read.kind(), ErrorKind::OsError);
        QCOMPARE(QString::fromStdString(read.error().message), QString::fromStdString(file + " is too large"));
    }

    // The system would see only the text before a NUL, and so write, read or lock another
    // file than the one named; a NUL in an appended line would end up in the log.
    void nulInAFileNameIsRefused()
    {
        const auto withNul = [](const QString& path) { return path.toStdString() + std::string("\0.json", 6); };
        const QString kept = m_dir.filePath("kept");
        writeText(kept, "kept");
        QVERIFY(!appendLine(withNul(kept), "new").ok());
        QVERIFY(!readWholeFile(withNul(kept)).ok());
        QCOMPARE(readAll(kept), QByteArray("kept"));
        const QString fresh = m_dir.filePath("nul");
        QVERIFY(!writeFileAtomically(withNul(fresh), "new").ok());
        FileLock lock;
        QVERIFY(!lock.tryLock(withNul(fresh)).ok());
        QVERIFY(!appendLine(fresh.toStdString(), std::string("a\0b", 3)).ok());
        QVERIFY(!QFile::exists(fresh));
    }

    // A log line the disk refuses is reported, not taken as written.
    void refusedAppendIsReported()
    {
        const QString log = m_dir.filePath("refused.log");
        Status appended = okStatus();
        {
            FileWritesRefused refused;
            appended = appendLine(log.toStdString(), "{\"uri\":\"steam://run\"}");
        }
        QVERIFY(!appended.ok());
        QCOMPARE(readAll(log), QByteArray());
    }

    // The lock is never taken through a link planted at the lock file (which would make a file
    // wherever it points), and a program started while it is held does not inherit it: once
    // the holder lets go, the lock is free though that program still runs.
    void lockFileLinksAndChildren()
    {
        QTemporaryDir outside;
        const QString pointed = outside.filePath("made-through-a-link");
        const QString planted = m_dir.filePath("planted.lock");
        QVERIFY(QFile::link(pointed, planted));
        FileLock through;
        QVERIFY(!through.tryLock(planted.toStdString()).ok());
        QVERIFY(!QFileInfo::exists(pointed));

        const std::string lockFile = m_dir.filePath("held.lock").toStdString();
        FileLock holder, other;
        QVERIFY(holder.lock(lockFile).ok());
        ChildProcess child(m_dir.filePath("bin"), "started-meanwhile");
        QVERIFY(child.waitReady());
        QCOMPARE(other.tryLock(lockFile).value_or(true), false);
        holder.release();
        QCOMPARE(other.tryLock(lockFile).value_or(false), true);
    }

    // A lock the system will not give (no locks left, a sandbox's filter) is a failure with
    // its reason, never taken for one held elsewhere.
    void lockThatCannotBeTakenIsAFailure()
    {
        const std::string lockFile = m_dir.filePath("refused.lock").toStdString();
        Result<bool> taken = false;
        if (!runWithSystemCallsRefused({__NR_flock}, ENOLCK, [&] { taken = FileLock().tryLock(lockFile); }))
            QSKIP("system calls cannot be refused here");
        QVERIFY(!taken.ok());
        QCOMPARE(int(taken.error().osCode), ENOLCK);
    }

    // Two copies of the program change one registry file at the same time for a while: the
    // file stays whole and holds every change of both.
    void twoWritersShareOneFile()
    {
        const QString file = freshFile();
        const std::string path = file.toStdString();
        const int ROUNDS = 40;
        // Both writers start together once both exist: when the write end of the gate closes,
        // here or, after a failed check, at the latest with this process.
        int gate[2];
        QCOMPARE(::pipe(gate), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < 2; ++w) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(gate[1]);
                char byte;
                while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
                }
                FileRegistry reg(path);
                const std::string me = "writer" + std::to_string(w);
                bool ok = true;
                for (int n = 1; ok && n <= ROUNDS; ++n) {
                    ok = reg.setString(Hive::CurrentUser, "Software\\Shared", me + "-" + std::to_string(n), "x").ok()
                        && reg.setString(Hive::CurrentUser, "Software\\Shared", me, std::to_string(n)).ok();
                }
                ::_exit(ok ? 0 : 1);
            }
            writers.push_back(child);
        }
        ::close(gate[1]);
        ::close(gate[0]);
        for (const pid_t child : writers) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        FileRegistry after(path);
        int missing = 0;
        for (int w = 0; w < 2; ++w) {
            const std::string me = "writer" + std::to_string(w);
            auto last = after.query(Hive::CurrentUser, "Software\\Shared", me);
            QVERIFY2(last.ok(), last.ok() ? "" : last.error().message.c_str());
            const int rounds = std::stoi(last->text);
            QCOMPARE(rounds, ROUNDS);
            for (int n = 1; n <= rounds; ++n)
                missing +=
                    after.query(Hive::CurrentUser, "Software\\Shared", me + "-" + std::to_string(n)).ok() ? 0 : 1;
        }
        QCOMPARE(missing, 0);
    }

    void readersAlongsideOneWriter()
    {
        FileRegistry reg(freshFile().toStdString());
        QVERIFY(reg.setString(Hive::CurrentUser, "Software\\Count", "n", "0").ok());
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
            readers.emplace_back([&] {
                long last = 0;
                while (!done.load()) {
                    auto v = reg.query(Hive::CurrentUser, "software\\count", "N");
                    auto keys = reg.subkeys(Hive::CurrentUser, "Software");
                    if (!v.ok() || !keys.ok()) {
                        ++failures;
                        continue;
                    }
                    const long n = std::stol(v->text);
                    if (n < last)
                        ++failures;  // a reader never sees an older state after a newer one
                    last = n;
                }
            });
        }
        for (int i = 1; i <= 60; ++i)
            QVERIFY(reg.setString(Hive::CurrentUser, "Software\\Count", "n", std::to_string(i)).ok());
        done = true;
        for (auto& t : readers)
            t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(QString::fromStdString(reg.query(Hive::CurrentUser, "Software\\Count", "n")->text), QString("60"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
