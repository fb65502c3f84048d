// The session file: its exact bytes, what loads and what does not, saves that fail without
// harming the file already there, two writers at once, and the session lock. Also the atomic
// write it shares with the settings file and the simulated registry: the modes it gives, a
// save where getrandom is refused, a replace whose every step can fail, and why a lock file
// could not be made.

#include "../tools/refused_writes.h"

#include "core/paths.h"
#include "core/settings.h"
#include "gaming/gaming_session_store.h"
#include "platform/sim/file_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace zaruza;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray nested(int depth)
{
    QByteArray text;
    for (int i = 1; i < depth; ++i)
        text += "{\"a\":";
    text += "{}";
    for (int i = 1; i < depth; ++i)
        text += "}";
    return text;
}

// Closes this process's descriptors of files in `folder` that are gone.
void closeDeletedFilesIn(const QString& folder)
{
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    for (int fd = 3; fd < 1024; ++fd) {
        char name[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        const QByteArray target(name, n > 0 ? n : 0);
        if (target.startsWith(prefix) && target.endsWith(" (deleted)"))
            ::close(fd);
    }
}

}  // namespace

class TestGamingSessionStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QStringList temporaries() const { return temporariesBeside(m_dir.path(), "zaruza_gaming_session.json"); }

    // The file a row writes: the session record, the settings, or a file registry's store.
    QString targetOf(const QString& file) const
    {
        return file == u"record"  ? GamingSessionStore().path
            : file == u"settings" ? settings_path()
                                  : m_dir.filePath("registry.json");
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        set_base_for_testing(m_dir.path());
        QFile::remove(m_dir.filePath("zaruza_gaming_session.json"));
        for (const QString& name : temporaries())
            QFile::remove(m_dir.filePath(name));
    }

    void pathsBesideTheExecutable()
    {
        const GamingSessionStore store;
        QCOMPARE(store.path, m_dir.filePath("zaruza_gaming_session.json"));
        QCOMPARE(store.lock_path(), m_dir.filePath("zaruza_gaming_session.lock"));
        QVERIFY(!QFile::exists(store.path));  // constructing writes nothing
        QFile::remove(store.lock_path());
        GamingSessionStore asking;
        QVERIFY(!asking.locked_elsewhere());  // and asking about the lock writes nothing either
        QVERIFY(!QFile::exists(store.lock_path()));
    }

    void savedBytesAndRoundTrip()
    {
        const GamingSessionStore store;
        Json record = Json::object();
        record["version"] = "1.0";
        record["state"] = "active";
        record["game"] = {
            {"name", "Café Noir"}, {"exe", "C:\\Giochi\\café.exe"}, {"provider", "Steam"}, {"launch", ""}};
        record["title"] = "لعبة \"x\"";
        record["closed_apps"] = Json::array();
        record["actions"] = Json::object();
        record["priority_pid"] = nullptr;
        record["ok"] = true;
        record["pid"] = 4242;
        QVERIFY(store.save(record));
        const QByteArray expected = "{\r\n"
                                    "  \"version\": \"1.0\",\r\n"
                                    "  \"state\": \"active\",\r\n"
                                    "  \"game\": {\r\n"
                                    "    \"name\": \"Caf\xC3\xA9 Noir\",\r\n"
                                    "    \"exe\": \"C:\\\\Giochi\\\\caf\xC3\xA9.exe\",\r\n"
                                    "    \"provider\": \"Steam\",\r\n"
                                    "    \"launch\": \"\"\r\n"
                                    "  },\r\n"
                                    "  \"title\": \"\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9 \\\"x\\\"\",\r\n"
                                    "  \"closed_apps\": [],\r\n"
                                    "  \"actions\": {},\r\n"
                                    "  \"priority_pid\": null,\r\n"
                                    "  \"ok\": true,\r\n"
                                    "  \"pid\": 4242\r\n"
                                    "}";
        QCOMPARE(readAll(store.path), expected);
        QCOMPARE(temporaries(), QStringList{});

        const auto loaded = store.load();
        QVERIFY(loaded.has_value());
        QCOMPARE(QByteArray::fromStdString(loaded->dump()), QByteArray::fromStdString(record.dump()));
    }

    void staleTemporaryFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        // A pid that runs nothing here: a writer in another pid namespace (a container sharing
        // the folder) shows one, so it says nothing of whether the writer still writes.
        const QString elsewhere = QStringLiteral("zaruza_gaming_session.tmp.4194305.Ab12Cd");
        const QString live = QStringLiteral("zaruza_gaming_session.tmp.%1.Ab12Cd").arg(::getpid());
        QTest::newRow("a young file of a pid that runs nothing here") << elsewhere << 0 << false;
        QTest::newRow("a young file of a running pid") << live << 0 << false;
        QTest::newRow("a file written to 59 minutes ago") << elsewhere << 3540 << false;
        QTest::newRow("an hour old, its pid gone") << elsewhere << 3700 << true;
        QTest::newRow("an hour old, its pid running (reused)") << live << 3700 << true;
        QTest::newRow("not a temporary file of a save")
            << QStringLiteral("zaruza_gaming_session.tmp.notes") << 9000 << false;
        // Only the exact shape of a writer's name: "<prefix><digits>.<six characters>".
        QTest::newRow("letters in place of the pid")
            << QStringLiteral("zaruza_gaming_session.tmp.copy.Ab12Cd") << 9000 << false;
        QTest::newRow("seven characters after the pid")
            << QStringLiteral("zaruza_gaming_session.tmp.4194305.Ab12Cde") << 9000 << false;
        QTest::newRow("another file's temporary file")
            << QStringLiteral("zaruza_settings.tmp.4194305.Ab12Cd") << 9000 << false;
    }

    void staleTemporaryFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        const GamingSessionStore store;
        const QString left = m_dir.filePath(name);
        writeBytes(left, "half a record");
        const struct timeval then[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
        QCOMPARE(::utimes(QFile::encodeName(left).constData(), then), 0);
        QVERIFY(store.load() == std::nullopt);  // never read in place of the record
        QVERIFY(store.save(Json{{"state", "preparing"}}));
        QCOMPARE(readAll(store.path), QByteArray("{\r\n  \"state\": \"preparing\"\r\n}"));
        QCOMPARE(QFile::exists(left), !removed);
        QStringList own = temporaries();  // the save's own is gone
        own.removeAll(name);
        QCOMPARE(own, QStringList{});
        QFile::remove(left);
    }

    void unusableFilesGiveNoRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"state\": \"active\"}");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("number") << QByteArray("3");
        QTest::newRow("text") << QByteArray("\"active\"");
        QTest::newRow("cut") << QByteArray("{\"state\": \"act");
        QTest::newRow("not UTF-8") << QByteArray("{\"state\": \"\xFF\"}");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("nested too deeply") << nested(GamingSessionStore::MAX_DEPTH + 1);
        QTest::newRow("far too deep") << nested(200000);
    }

    void unusableFilesGiveNoRecord()
    {
        QFETCH(QByteArray, bytes);
        const GamingSessionStore store;
        writeBytes(store.path, bytes);
        QVERIFY(!store.load().has_value());
        QCOMPARE(readAll(store.path), bytes);  // never repaired or deleted by loading
    }

    void deepestAllowedRecordLoads()
    {
        const GamingSessionStore store;
        writeBytes(store.path, nested(GamingSessionStore::MAX_DEPTH));
        QVERIFY(store.load().has_value());
        QVERIFY(!GamingSessionStore().load().value().empty());
    }

    void missingFileGivesNoRecord() { QVERIFY(!GamingSessionStore().load().has_value()); }

    void failedSavesKeepTheOldFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("the disk refuses the bytes") << 0;
        QTest::newRow("text that is not UTF-8") << 1;
        QTest::newRow("nested too deeply") << 2;
        QTest::newRow("not an object") << 3;
    }

    void failedSavesKeepTheOldFile()
    {
        QFETCH(int, kind);
        const GamingSessionStore store;
        QVERIFY(store.save(Json{{"state", "active"}}));
        const QByteArray before = readAll(store.path);

        // Another writer's temporary file, mid-write: never this save's to remove.
        const QString other = QStringLiteral("zaruza_gaming_session.tmp.%1.Zz99Yy").arg(::getpid());
        writeBytes(m_dir.filePath(other), "{");

        Json record{{"state", "restoring"}};
        if (kind == 1)
            record["name"] = std::string("bad \xFF byte");
        if (kind == 2)
            record = Json::parse(nested(GamingSessionStore::MAX_DEPTH + 1).toStdString());
        if (kind == 3)
            record = Json::array({record});
        WriteResult result;
        {
            std::optional<FileWritesRefused> refused;
            if (kind == 0)
                refused.emplace();
            result = store.save(record);
        }
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readAll(store.path), before);
        QCOMPARE(temporaries(), QStringList{other});
    }

    // A step of a replace can fail where no full disk refuses a byte: the rename over the
    // target (a sandbox's filter, a file system that refuses it), the flush to disk, the close
    // (where a network file system reports a lost write), keeping the replaced file's mode, or
    // a folder standing at the target. The writer reports the failure with the system's
    // reason, the target keeps what it held and only this save's temporary file goes.
    void failedStepsOfAReplace_data()
    {
        QTest::addColumn<QString>("file");  // "record", "settings" or "registry"
        QTest::addColumn<QString>("step");
        for (const char* step : {"rename", "fsync", "close", "fchmod", "a folder at the target"})
            QTest::addRow("record: %s", step) << "record" << step;
        QTest::newRow("settings: rename") << "settings"
                                          << "rename";
        QTest::newRow("registry: rename") << "registry"
                                          << "rename";
    }
    void failedStepsOfAReplace()
    {
        QFETCH(QString, file);
        QFETCH(QString, step);
        const GamingSessionStore store;
        const QString target = targetOf(file);
        const bool folder = step == u"a folder at the target";
        std::optional<platform::FileRegistry> registry;
        if (file == u"registry")
            registry.emplace(QFile::encodeName(target).toStdString());
        // The system's reason of a failed save, empty when it succeeded.
        const auto save = [&](int n) {
            if (registry) {
                const auto set =
                    registry->setString(platform::Hive::CurrentUser, "Software\\A", "x", std::to_string(n));
                return set.ok() ? QString() : QString::fromLocal8Bit(std::strerror(int(set.error().osCode)));
            }
            const WriteResult result = file == u"record"
                ? store.save(Json{{"n", n}})
                : save_settings(Settings(Json{{"last_page", std::to_string(n)}}));
            return result.ok ? QString() : result.error;
        };
        const auto tidy = qScopeGuard([&] {
            QDir(target).removeRecursively();
            for (const QString& name : temporariesBeside(m_dir.path(), QFileInfo(target).fileName()))
                QFile::remove(m_dir.filePath(name));
            QFile::remove(target);
            QFile::remove(target + ".lock");
        });
        if (folder)
            QVERIFY(QDir().mkpath(target + "/inner"));
        else
            QCOMPARE(save(1), QString());
        const QByteArray before = readAll(target);
        QString stem = QFileInfo(target).fileName();
        stem.chop(5);
        const QString other = QStringLiteral("%1.tmp.%2.Zz99Yy").arg(stem).arg(::getpid());  // another writer's
        writeBytes(m_dir.filePath(other), "{");

        std::vector<long> calls;
        int error = EISDIR;
        if (step == u"rename")
            calls = renameCalls(), error = EACCES;
        else if (step == u"fsync")
            calls = {__NR_fsync, __NR_fdatasync}, error = EIO;
        else if (step == u"close")
            calls = {__NR_close}, error = EIO;
        else if (step == u"fchmod")
            calls = {__NR_fchmod}, error = EPERM;
        QString reason;
        if (folder)
            reason = save(2);
        else if (!runWithSystemCallsRefused(calls, error, [&] { reason = save(2); }))
            QSKIP("system calls cannot be refused here");
        if (step == u"close")
            closeDeletedFilesIn(m_dir.path());  // the refused close left the temporary file open

        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(error)));
        if (folder)
            QVERIFY(QFileInfo(target).isDir());
        else
            QCOMPARE(readAll(target), before);
        QCOMPARE(temporariesBeside(m_dir.path(), QFileInfo(target).fileName()), QStringList{other});
        if (registry)  // the store still answers what its file holds
            QCOMPARE(registry->query(platform::Hive::CurrentUser, "Software\\A", "x").value().text, std::string("1"));
    }

    // Where getrandom is refused (ENOSYS on an old kernel, a sandbox's filter), saves still
    // work: a new file and one written over. Run in a child that installs such a filter.
    void savesWhereGetrandomIsRefused()
    {
        const std::string target = QFile::encodeName(GamingSessionStore().path).toStdString();
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            unsigned char byte = 0;
            if (!refuseSystemCalls({__NR_getrandom}, ENOSYS) || ::getrandom(&byte, 1, 0) != -1 || errno != ENOSYS)
                ::_exit(3);
            for (const char* bytes : {"{\"n\": 1}", "{\"n\": 2}"}) {
                if (const auto saved = platform::writeFileAtomically(target, bytes); !saved.ok()) {
                    const std::string why = saved.error().message + "\n";
                    (void)!::write(STDERR_FILENO, why.data(), why.size());
                    ::_exit(1);
                }
                const auto written = platform::readWholeFile(target);
                if (!written.ok() || *written != bytes)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3)
            QSKIP("getrandom could not be refused here");
        QCOMPARE(WEXITSTATUS(status), 0);  // 1: a save failed, 2: wrong bytes
        QCOMPARE(temporaries(), QStringList{});
    }

    void twoWritersAtOnce_data()
    {
        QTest::addColumn<bool>("settings");  // else the session record
        QTest::newRow("session record") << false;
        QTest::newRow("settings") << true;
    }

    void twoWritersAtOnce()
    {
        // Two writers saving one file 400 times each while a reader keeps reading it:
        // every save succeeds, every read finds a whole record, the last complete one stays.
        QFETCH(bool, settings);
        const QString target = settings ? settings_path() : GamingSessionStore().path;
        const auto save = [settings](int writer, int n) {
            if (!settings)
                return GamingSessionStore().save(Json{{"state", "active"}, {"writer", writer}, {"n", n}});
            Settings values = DEFAULT_SETTINGS();
            values.set("last_page", QStringLiteral("%1-%2").arg(writer).arg(n));
            return save_settings(values);
        };
        QVERIFY(save(0, 0));
        std::atomic<int> failed{0}, writing{2};
        const auto writer = [&](int id) {
            for (int n = 0; n < 400; ++n)
                if (!save(id, n))
                    ++failed;
            --writing;
        };
        std::thread first(writer, 1), second(writer, 2);
        int reads = 0, damaged = 0;
        while (writing > 0) {
            const auto read = read_json_file(target);
            ++reads;
            if (!read || !read->is_object() || read->empty())
                ++damaged;
        }
        first.join();
        second.join();
        QCOMPARE(failed.load(), 0);
        QCOMPARE(damaged, 0);
        QVERIFY(reads > 0);
        const Json last = read_json_file(target).value_or(Json());
        QVERIFY(settings ? QString::fromStdString(last.value("last_page", "")).endsWith("-399")
                         : last.value("n", -1) == 399);
        QCOMPARE(temporariesBeside(m_dir.path(), QFileInfo(target).fileName()), QStringList{});
        QFile::remove(settings_path());
    }

    void oneOwnerOfASession()
    {
        GamingSessionStore first, second;
        QCOMPARE(first.lock(), GamingSessionStore::Lock::Taken);
        QCOMPARE(first.lock(), GamingSessionStore::Lock::Taken);  // already its own
        QVERIFY(first.holds_lock());
        QVERIFY(second.locked_elsewhere());
        QCOMPARE(second.lock(), GamingSessionStore::Lock::HeldElsewhere);
        QVERIFY(!second.holds_lock());
        QVERIFY(!first.locked_elsewhere());
        first.unlock();
        QVERIFY(!second.locked_elsewhere());
        QCOMPARE(second.lock(), GamingSessionStore::Lock::Taken);
        QCOMPARE(first.lock(), GamingSessionStore::Lock::HeldElsewhere);
    }

    // A copy of the program that may read the lock file but not write it (another user's, or
    // in a read-only folder) still sees the lock another copy holds.
    void lockSeenByACopyThatCannotWriteTheLockFile()
    {
        GamingSessionStore holder;
        QCOMPARE(holder.lock(), GamingSessionStore::Lock::Taken);
        const QByteArray lockFile = QFile::encodeName(holder.lock_path());
        const QByteArray folder = QFile::encodeName(m_dir.path());
        const bool root = ::geteuid() == 0;  // root writes whatever the mode: the probe runs as nobody
        QCOMPARE(::chmod(root ? folder.constData() : lockFile.constData(), root ? 0755 : 0444), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            if (::open(lockFile.constData(), O_RDWR) >= 0 || errno != EACCES)
                ::_exit(3);
            GamingSessionStore probe;
            ::_exit(probe.locked_elsewhere() && probe.lock() == GamingSessionStore::Lock::HeldElsewhere ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(folder.constData(), 0700);
        ::chmod(lockFile.constData(), 0644);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3)
            QSKIP("the probe could not be denied write access to the lock file");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A lock file that cannot be made (a folder the user may not write) is reported with the
    // reason the system gave for that, which the page shows.
    void lockFileThatCannotBeMadeGivesTheReason()
    {
        QTemporaryDir denied;
        QVERIFY(denied.isValid());
        const QByteArray folder = QFile::encodeName(denied.path());
        const std::string lockFile = (folder + "/zaruza_gaming_session.lock").toStdString();
        const bool root = ::geteuid() == 0;  // root writes whatever the mode: the probe runs as nobody
        QCOMPARE(::chmod(folder.constData(), root ? 0755 : 0555), 0);
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            if (::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644) >= 0 || errno != EACCES)
                ::_exit(3);
            platform::FileLock lock;
            const auto taken = lock.tryLock(lockFile);
            const std::string message = taken.ok() ? std::string("taken") : taken.error().message;
            const bool sent = ::write(pipeFds[1], message.data(), message.size()) == ssize_t(message.size());
            ::_exit(sent ? 0 : 1);
        }
        ::close(pipeFds[1]);
        QByteArray message;
        char chunk[512];
        for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) != 0;) {
            if (n > 0)
                message.append(chunk, n);
            else if (errno != EINTR)
                break;
        }
        ::close(pipeFds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(folder.constData(), 0700);
        ::unlink(lockFile.c_str());
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3)
            QSKIP("the probe could not be denied writing in the folder");
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(message.contains(std::strerror(EACCES)), message.constData());
        QVERIFY2(!message.contains(std::strerror(ENOENT)), message.constData());
    }

    // A new file gets the mode its writer asks for (the registry 0600, the others 0644) less
    // the umask; a regular file replaced keeps the mode it had. A link at the target is
    // replaced by a new file and lends it nothing; the file it points to stays as it was.
    void fileModes_data()
    {
        QTest::addColumn<QString>("file");  // "record", "settings" or "registry"
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("before");  // the mode of the file replaced; -1: none there
        QTest::addColumn<bool>("link");  // the target is a link to that file
        QTest::addColumn<int>("after");
        for (const char* file : {"record", "settings", "registry"}) {
            const int fresh = (QByteArray(file) == "registry" ? 0600 : 0644) & ~022;  // asked, umask 022
            QTest::addRow("%s: new, umask 022", file) << file << 022 << -1 << false << fresh;
            QTest::addRow("%s: new, umask 077", file) << file << 077 << -1 << false << 0600;
            QTest::addRow("%s: a 0600 file replaced, umask 022", file) << file << 022 << 0600 << false << 0600;
            QTest::addRow("%s: a 0644 file replaced, umask 077", file) << file << 077 << 0644 << false << 0644;
            QTest::addRow("%s: a link to a 0666 file, umask 022", file) << file << 022 << 0666 << true << fresh;
            QTest::addRow("%s: a link to a 04755 file, umask 022", file) << file << 022 << 04755 << true << fresh;
        }
    }
    void fileModes()
    {
        QFETCH(QString, file);
        QFETCH(int, mask);
        QFETCH(int, before);
        QFETCH(bool, link);
        QFETCH(int, after);
        const GamingSessionStore store;
        const QString target = targetOf(file);
        QFile::remove(target);
        QTemporaryDir elsewhere;
        const QString pointed = elsewhere.filePath("pointed.json");
        if (before >= 0) {
            const QString replaced = link ? pointed : target;
            writeBytes(replaced, "{}");
            QCOMPARE(::chmod(QFile::encodeName(replaced).constData(), mode_t(before)), 0);
            if (link)
                QVERIFY(QFile::link(pointed, target));
        }
        const auto save = [&] {
            if (file == u"record")
                return store.save(Json{{"state", "active"}}).ok;
            if (file == u"settings")
                return save_settings(DEFAULT_SETTINGS()).ok;
            platform::FileRegistry registry(QFile::encodeName(target).toStdString());
            return registry.setString(platform::Hive::CurrentUser, "Software\\A", "x", "1").ok();
        };
        const mode_t saved = ::umask(mode_t(mask));
        const bool saved_ok = save();
        ::umask(saved);
        QVERIFY(saved_ok);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 07777), after);
        if (link) {
            QCOMPARE(readAll(pointed), QByteArray("{}"));
            QCOMPARE(::lstat(QFile::encodeName(pointed).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), before);
        }
        QFile::remove(target);
    }

    void clearDeletesOnlyTheSessionFile()
    {
        const GamingSessionStore store;
        QVERIFY(store.clear());  // nothing there: no failure
        QVERIFY(store.save(Json{{"state", "active"}}));
        const QString other = QStringLiteral("zaruza_gaming_session.tmp.%1.Zz99Yy").arg(::getpid());
        writeBytes(m_dir.filePath(other), "left over");
        QVERIFY(store.clear());
        QVERIFY(!QFile::exists(store.path));
        QCOMPARE(temporaries(), QStringList{other});
    }

    void clearReportsAFailure()
    {
        const GamingSessionStore store;
        // A non-empty folder at the session path cannot be unlinked.
        QVERIFY(QDir().mkpath(store.path + "/inner"));
        const WriteResult result = store.clear();
        QVERIFY(!result.ok);
        QVERIFY(QFileInfo(store.path).isDir());
        QDir(store.path).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestGamingSessionStore)
#include "test_gaming_session_store.moc"
