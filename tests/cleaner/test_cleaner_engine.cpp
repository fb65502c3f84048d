// The Cleaner's engine: its targets, measuring and emptying folders (on fakes, on a
// temporary simulated machine and on a generated tree), the background-app candidates of
// each profile, and the signals and process steps of one run.

#include "../tools/child_process.h"
#include "../tools/patience.h"
#include "../tools/seed_machine.h"
#include "cleaner_test_support.h"

#include "cleaner/cleaner_worker.h"
#include "platform/linux/host_environment.h"
#include "platform/linux/linux_process_table.h"
#include "platform/platform.h"
#include "platform/winpath.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zaruza;
using namespace cleaner_test;

namespace zaruza {
// QTest finds this overload by argument-dependent lookup, so it has to stand in the namespace of
// CountTriple; elsewhere a failed QCOMPARE would not print the values. The order is files,
// folders, bytes: "(1, 0, 100)" is one file of 100 bytes. The text is allocated by
// QTest::toString, and QTest frees it after printing.
char* toString(const CountTriple& t)
{
    return QTest::toString(QString("(%1, %2, %3)").arg(t.files).arg(t.folders).arg(t.bytes));
}
}  // namespace zaruza

using FilesSetup = std::function<void(FakeFileSystem&)>;
// Both types travel through the data tables as QVariant values, which addColumn and QFETCH can do
// only for declared metatypes. The macro must be used at global scope, hence its place between the
// two namespaces.
Q_DECLARE_METATYPE(FilesSetup)
Q_DECLARE_METATYPE(zaruza::CountTriple)

namespace {

// Marks a variable that is to be removed from the environment or a user that cannot be read, as
// opposed to an empty string, which the tables test as a case of its own. The angle brackets keep
// it apart from every Windows path, since no Windows name can hold them.
constexpr const char* UNSET = "<unset>";
constexpr const char* NOT_LISTED = "<not listed>";
// The target folder of the tests that call stats and clean_dir directly. It is none of the
// worker's own targets, so those tests depend on no environment variable.
const QString T = QStringLiteral("C:\\T");

// The removed paths below a folder, whatever the letter case either is written in.
std::vector<std::string> removed_below(const FakeFileSystem& fs, const std::string& folder)
{
    // Both sides are compared as keys and both end in a backslash. Without the backslash "C:\Keep"
    // would also match "C:\Keeper\a"; with it added to the removed path as well, the removal of
    // the folder itself counts as below it.
    std::string prefix = winpath::comparisonKey(folder);
    // A drive root such as "C:\" already ends in a backslash; a second one would make a prefix
    // that no path starts with, and the checks that nothing was removed would then pass whatever
    // happened.
    if (prefix.back() != '\\')
        prefix += '\\';
    std::vector<std::string> out;
    for (const auto& p : fs.removedPaths())
        if ((winpath::comparisonKey(p) + "\\").rfind(prefix, 0) == 0)
            out.push_back(p);
    return out;
}

// Records the worker's signals in the order they come.
QStringList record(CleanerWorker& worker)
{
    // The lambdas append to this call's own list by reference, and a connection without a receiver
    // object runs them directly in the emitting thread. As run() is called right here, the list is
    // complete when it returns. The connections outlast the call, so a worker is recorded once and
    // not run again afterwards.
    QStringList events;
    QObject::connect(&worker, &CleanerWorker::status,
                     [&](const CleanerStatus& s) { events << "status " + s.key + " " + s.path; });
    QObject::connect(&worker, &CleanerWorker::progress, [&](int p) { events << "progress " + QString::number(p); });
    QObject::connect(&worker, &CleanerWorker::finished, [&](const CleanerResult&) { events << "finished"; });
    QObject::connect(&worker, &CleanerWorker::error, [&](const QString& m) { events << "error " + m; });
    worker.run();
    return events;
}

// Builds a process as a listing would give it. A null `name` or `user` leaves the field unset, as
// for a process that hides it, while "" gives a user that was read and is empty. The candidates
// test needs both cases.
ProcessInfo proc(Pid pid, const char* name, std::optional<std::string> exe = std::nullopt, const char* user = "player",
                 double created = 1000.0)
{
    ProcessInfo info;
    info.pid = pid;
    if (name)
        info.name = name;
    info.exe = std::move(exe);
    if (user)
        info.user = user;
    // The pid is added so that processes built with the default differ in creation time: pid 50
    // gets 1050, pid 51 gets 1051. Two processes built for the same pid differ exactly by the
    // difference of their `created` arguments, which the tests of a reused pid rely on.
    info.createTime = created + pid;
    return info;
}

// A process table that asks the clean to stop as it opens the first app to close, so that
// the stop comes while the clean is closing apps.
class StopAtFirstOpen : public FakeProcessTable {
public:
    // Set after the worker is built, because the table has to be part of the platform in use
    // before that. While it is null the table behaves like its base class.
    std::atomic<CleanerWorker*> worker{nullptr};

    Result<std::unique_ptr<ProcessHandle>> open(Pid pid) override
    {
        // The exchange clears the pointer as it reads it, so the stop is requested once, at the
        // first open, and later opens only pass through. The open itself still succeeds, which
        // puts the worker in the middle of closing an app when it next looks at the stop flag.
        if (CleanerWorker* w = worker.exchange(nullptr))
            w->request_stop();
        return FakeProcessTable::open(pid);
    }
};

// A process table whose every open fails as a system error other than a vanished or
// refused process.
class OpenFails : public FakeProcessTable {
public:
    // The listing still works, as only the open is overridden, so the worker finds its candidate
    // first and fails when it tries to close it.
    Result<std::unique_ptr<ProcessHandle>> open(Pid) override { return Error::osError("the handle table is full"); }
};

// A file system that asks the clean to stop as it deletes its first file.
class StopAtFirstDelete : public FakeFileSystem {
public:
    // Set once the worker exists; null means that deletions just pass through to the base class.
    std::atomic<CleanerWorker*> worker{nullptr};

    Status removeFile(const std::string& path) override
    {
        // The stop is requested before the deletion and the deletion is still carried out. A
        // worker that checks the flag between two files therefore removes exactly one, the count
        // its test expects.
        if (CleanerWorker* w = worker.exchange(nullptr))
            w->request_stop();
        return FakeFileSystem::removeFile(path);
    }
};

// A file system whose listings also hold names no Windows name can hold, as a backend that
// let them through would give them.
class ForeignListing : public FakeFileSystem {
public:
    // The listing is all these entries appear in: no file or folder of that name is added to the
    // fake, so a worker that joins such a name onto the folder reaches whatever the climbing path
    // leads to.
    std::map<std::string, std::vector<DirEntry>> extra;  // by the folder's comparison key

    Result<std::vector<DirEntry>> list(const std::string& dir) const override
    {
        auto out = FakeFileSystem::list(dir);
        // A failed listing is returned as it is: `out` is tested before the entries are added, so
        // an unreadable or missing folder does not turn into a readable one.
        if (const auto it = extra.find(winpath::comparisonKey(dir)); out && it != extra.end())
            out->insert(out->end(), it->second.begin(), it->second.end());
        return out;
    }
};

// Runs `work` on a thread of its own and calls `stop` when it has not ended within the
// time, which only a hang reaches; true when it ended by itself.
bool ends_in_time(const std::function<void()>& work, const std::function<void()>& stop, int ms = test_patience::HANG_MS)
{
    // Written by the work's thread and read by the waiting one, hence atomic. The waiting thread
    // polls every 5 ms, so a quick piece of work costs little more than its own time.
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < ms)
        QThread::msleep(5);
    // Taken before `stop` is called: work that ends only because it was stopped must still count
    // as a hang. Reading `done` again after the join would give true in both cases.
    const bool ended = done;
    if (!ended)
        stop();
    // The join has no time limit, and destroying a joinable thread would end the program. So
    // `stop` must make `work` return; the callers pass the worker's stop request or the flag that
    // the measuring reads.
    thread.join();
    return ended;
}

bool runs_to_the_end(CleanerWorker& worker)
{
    // The run takes place on another thread, but the join inside ends_in_time comes before the
    // return, so the callers read their signal spies only after the last signal.
    return ends_in_time([&] { worker.run(); }, [&] { worker.request_stop(); });
}

// Brings the result into the field order of CountTriple (files, folders, bytes), so that a report
// can be compared as a whole with what `gone` finds on disk.
CountTriple totals(const CleanerResult& r) { return {r.files, r.dirs, r.size}; }

// Creates a file of `size` bytes, or a folder holding a file of `size` bytes, under a raw
// host path whose parent exists.
bool plant(const QByteArray& path, bool folder, qint64 size)
{
    // A planted folder always gets one file, "inner", so that a worker which wrongly enters or
    // removes it shows up in the file and byte counts too, not just in the folder count.
    const QByteArray file = folder ? path + "/inner" : path;
    if (folder && ::mkdir(path.constData(), 0755) != 0)
        return false;
    // The system calls take the name byte for byte. Going through QString could change a name that
    // is not valid UTF-8, and the entry on disk would no longer be the one the test asks about.
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray bytes(size, 'h');
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    // The close stands first so that it runs even when the write failed; with the operands the
    // other way round a short write would leave the descriptor open.
    return ::close(fd) == 0 && written;
}

// The victims the hostile names of the tests aim at, below the profile folder.
const QStringList VICTIMS{"Documents/notes.txt", "AppData/Roaming/app/settings.ini", "AppData/Local/Keep/data.bin"};

}  // namespace

// Each slot with a partner ending in _data runs once per row of that table. QtTest fills the table
// first and then calls init() before every row, so a table cannot touch the fakes of its rows; it
// stores functions that the test applies later. Most tests change the fakes, install them or a
// platform of their own with use(), build a worker and compare its report and signals with what
// the file system, process table and window list recorded.
class TestCleanerEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatformBuilder> fakes;
    // Declared after `fakes` and therefore destroyed before it: the platform in use is taken out
    // of service before the builder behind it goes.
    std::unique_ptr<ScopedPlatform> scope;

    // Makes `platform` the one that workers built from here on reach. Creating the new scope first
    // would fail: the assignment would then destroy the old scope, whose destructor puts the
    // earlier platform back over the new one.
    void use(std::shared_ptr<const Platform> platform)
    {
        scope.reset();  // the old scope puts its predecessor back when it goes
        scope = std::make_unique<ScopedPlatform>(std::move(platform));
    }

private slots:
    // Runs before every test and every row. New fakes are needed each time because they gather
    // state: removed paths, calls on processes, close requests and failures armed for the next
    // call would otherwise leak into the following row.
    void init()
    {
        scope.reset();
        fakes = std::make_unique<FakePlatformBuilder>();
        fakes->env().set("LOCALAPPDATA", LOCAL);
        fakes->env().set("WINDIR", "C:\\Windows");
        fakes->env().setHomeFolder(std::string("C:\\Users\\player"));
        // The platform shares its parts with the builder, so what a test later changes through
        // `fakes` is seen by the worker without another use().
        use(fakes->build());
    }

    // The order of the expected folders counts: temporary folders come first, then the three
    // browser caches, then one cache folder per browser profile in the order of the listing.
    void targets_data()
    {
        QTest::addColumn<bool>("temp");
        QTest::addColumn<bool>("cache");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("windir");
        QTest::addColumn<QStringList>("profiles");  // entries of the Firefox profile root; none: no root
        QTest::addColumn<QStringList>("expected");

        const QString L = QString::fromLatin1(LOCAL);
        const QStringList browsers{L + "\\Google\\Chrome\\User Data\\Default\\Cache",
                                   L + "\\Microsoft\\Edge\\User Data\\Default\\Cache",
                                   L + "\\Opera Software\\Opera Stable\\Cache"};
        // The parent of the profile folders. A row's expected list names them in the order in
        // which they were added, not sorted: "b.dev" stands before "a.default".
        const QString ff = L + "\\Mozilla\\Firefox\\Profiles\\";
        QTest::newRow("temp only") << true << false << L << "C:\\Windows" << QStringList()
                                   << QStringList{L + "\\Temp", "C:\\Windows\\Temp"};
        QTest::newRow("cache, no Firefox") << false << true << L << "C:\\Windows" << QStringList() << browsers;
        // The dot entry is skipped, but "profiles.ini" still yields a target although it is a
        // file. That costs nothing later: the cache folder below it does not exist, and a missing
        // target counts as zero.
        QTest::newRow("two profiles, a dot entry, a file")
            << false << true << L << "C:\\Windows" << QStringList{"b.dev", ".hidden", "a.default", "profiles.ini"}
            << browsers + QStringList{ff + "b.dev\\cache2", ff + "a.default\\cache2", ff + "profiles.ini\\cache2"};
        // The plus binds tighter than the stream operator, so the two lists are joined before they
        // become one value of the row. It also shows that the second temporary folder follows
        // WINDIR to another drive.
        QTest::newRow("both, temp first")
            << true << true << L << "D:\\Win" << QStringList() << QStringList{L + "\\Temp", "D:\\Win\\Temp"} + browsers;
        QTest::newRow("neither") << false << false << L << "C:\\Windows" << QStringList{"a"} << QStringList();
        // Here and in the two rows below, a WINDIR that is unset, empty or not absolute is
        // replaced by C:\Windows, so the Windows temporary folder is a target in each case.
        QTest::newRow("WINDIR unset") << true << false << L << UNSET << QStringList()
                                      << QStringList{L + "\\Temp", "C:\\Windows\\Temp"};
        QTest::newRow("WINDIR empty") << true << false << L << "" << QStringList()
                                      << QStringList{L + "\\Temp", "C:\\Windows\\Temp"};
        QTest::newRow("WINDIR relative") << true << false << L << "Windows" << QStringList()
                                         << QStringList{L + "\\Temp", "C:\\Windows\\Temp"};
        // The joined path has a single backslash before "Temp". A doubled one would make the
        // target differ from the same folder written normally.
        QTest::newRow("LOCALAPPDATA ends in a backslash")
            << true << false << L + "\\"
            << "C:\\Windows" << QStringList() << QStringList{L + "\\Temp", "C:\\Windows\\Temp"};
        // Without a usable local folder there is no substitute: the user's Temp, the caches and
        // the profiles all drop out, and just the Windows folder remains. The profile "a" exists
        // on the fake disk, so its absence from the result shows that no default location is
        // guessed.
        QTest::newRow("LOCALAPPDATA unset")
            << true << true << UNSET << "C:\\Windows" << QStringList{"a"} << QStringList{"C:\\Windows\\Temp"};
        QTest::newRow("LOCALAPPDATA empty") << true << true << ""
                                            << "C:\\Windows" << QStringList() << QStringList{"C:\\Windows\\Temp"};
        QTest::newRow("LOCALAPPDATA relative") << true << true << "AppData\\Local"
                                               << "C:\\Windows" << QStringList() << QStringList{"C:\\Windows\\Temp"};
        // "C:AppData" has a drive but no root, so Windows would resolve it against the current
        // folder of that drive. It is treated like a relative path and gives no targets.
        QTest::newRow("LOCALAPPDATA drive-relative")
            << true << true << "C:AppData"
            << "C:\\Windows" << QStringList() << QStringList{"C:\\Windows\\Temp"};
    }

    void targets()
    {
        QFETCH(bool, temp);
        QFETCH(bool, cache);
        QFETCH(QString, local);
        QFETCH(QString, windir);
        QFETCH(QStringList, profiles);
        QFETCH(QStringList, expected);
        // The marker removes the variable, while an empty string is set as it is; both have rows,
        // and an environment can tell them apart.
        for (const auto& [name, value] : {std::pair{"LOCALAPPDATA", local}, std::pair{"WINDIR", windir}}) {
            if (value == UNSET)
                fakes->env().unset(name);
            else
                fakes->env().set(name, value.toStdString());
        }
        // The profiles are placed under the standard folder whatever the row sets LOCALAPPDATA to,
        // so the rows without a usable value still have a profile root on disk that must not be
        // found.
        const std::string root = std::string(LOCAL) + "\\Mozilla\\Firefox\\Profiles\\";
        for (const QString& p : profiles) {
            if (p.contains('.') && !p.startsWith('.') && p.endsWith(".ini"))
                fakes->files().addFile(root + p.toStdString(), "[General]");
            else
                fakes->files().addDirectory(root + p.toStdString());
        }
        // The flags are browser caches, temporary folders and background apps, in this order, the
        // reverse of the first two table columns. The fifth argument, left out here, turns a scan
        // into a clean.
        CleanerWorker worker("recommended", cache, temp, false);
        QCOMPARE(worker.get_folders(), expected);
    }

    // Measuring and emptying have separate expectations because they differ on purpose: measuring
    // counts what lies there, emptying counts what is gone afterwards.
    void folders_data()
    {
        QTest::addColumn<FilesSetup>("setup");
        QTest::addColumn<CountTriple>("measured");  // stats of the target
        QTest::addColumn<CountTriple>("removed");  // clean_dir of the target
        QTest::addColumn<QStringList>("kept");  // still there afterwards

        // Measured are 7 + 9 + 100 = 116 bytes in three files. The two spared names are recognised
        // in any letter case and stay, which leaves one file of 100 bytes.
        QTest::newRow("spared names in any case") << FilesSetup([](FakeFileSystem& fs) {
            fs.addFileOfSize("C:\\T\\DESKTOP.INI", 7);
            fs.addFileOfSize("C:\\T\\Thumbs.Db", 9);
            fs.addFileOfSize("C:\\T\\a.tmp", 100);
        }) << CountTriple{3, 0, 116} << CountTriple{1, 0, 100}
                                                  << QStringList{"C:\\T\\DESKTOP.INI", "C:\\T\\Thumbs.Db"};
        // The measured triple is two files, the folder ".cache" and 5 + 6 = 11 bytes. Nothing is
        // removed, also not "x", whose own name has no dot: the rule is applied to the entry at
        // the top and covers all below it.
        QTest::newRow("dot entries are measured, never emptied") << FilesSetup([](FakeFileSystem& fs) {
            fs.addFileOfSize("C:\\T\\.lock", 5);
            fs.addFileOfSize("C:\\T\\.cache\\x", 6);
        }) << CountTriple{2, 1, 11} << CountTriple{} << QStringList{"C:\\T\\.lock", "C:\\T\\.cache\\x"};
        // The three folders are "empty", "sub" and "nested"; the target itself is not counted. As
        // everything goes, both triples are equal.
        QTest::newRow("nested folders") << FilesSetup([](FakeFileSystem& fs) {
            fs.addDirectory("C:\\T\\empty");
            fs.addFileOfSize("C:\\T\\sub\\a", 10);
            fs.addFileOfSize("C:\\T\\sub\\b", 20);
            fs.addDirectory("C:\\T\\sub\\nested");
        }) << CountTriple{2, 3, 30} << CountTriple{2, 3, 30}
                                        << QStringList();
        // A sub-folder that survives adds nothing to the count, so only "other" with its 1 byte is
        // reported. "free" is missing from the kept list: the row leaves open whether it goes.
        QTest::newRow("a file in use keeps its folder, uncounted") << FilesSetup([](FakeFileSystem& fs) {
            fs.addFileOfSize("C:\\T\\sub\\busy", 10);
            fs.addFileOfSize("C:\\T\\sub\\free", 20);
            fs.setInUse("C:\\T\\sub\\busy");
            fs.addFileOfSize("C:\\T\\other", 1);
        }) << CountTriple{3, 1, 31} << CountTriple{1, 0, 1} << QStringList{"C:\\T\\sub\\busy"};
        QTest::newRow("read-only and in-use files at the top stay") << FilesSetup([](FakeFileSystem& fs) {
            fs.addFileOfSize("C:\\T\\ro", 10);
            fs.setReadOnly("C:\\T\\ro");
            fs.addFileOfSize("C:\\T\\busy", 20);
            fs.setInUse("C:\\T\\busy");
            fs.addFileOfSize("C:\\T\\plain", 30);
        }) << CountTriple{3, 0, 60} << CountTriple{1, 0, 30} << QStringList{"C:\\T\\ro", "C:\\T\\busy"};
        // The three removed files are "to-file", "to-dir" and the link inside "sub"; the one
        // folder is "sub" itself. The folders behind the links hold 5,070 bytes, so a worker that
        // followed a link would show it in the totals as well as in the kept list.
        QTest::newRow("links: the link goes, never its target")
            << FilesSetup([](FakeFileSystem& fs) {
                   fs.addFileOfSize("C:\\Keep\\big", 5000);
                   fs.addFileOfSize("C:\\Keep\\dir\\inner", 70);
                   fs.addSymlink("C:\\T\\to-file", "C:\\Keep\\big");
                   fs.addSymlink("C:\\T\\to-dir", "C:\\Keep\\dir");
                   fs.addSymlink("C:\\T\\dangling", "C:\\Nowhere\\gone");
                   fs.addSymlink("C:\\T\\sub\\to-dir", "C:\\Keep\\dir");
               })
            // Links count nothing when measured; removed (also inside a folder), each is one
            // file of its own size. A link whose target is missing stays at the top.
            << CountTriple{0, 1, 0} << CountTriple{3, 1, 0}
            << QStringList{"C:\\Keep\\big", "C:\\Keep\\dir\\inner", "C:\\T\\dangling"};
        // Measuring adds one folder and none of the 30 bytes behind it. Emptying leaves the
        // junction in place, unlike a symbolic link at the top, which is removed.
        QTest::newRow("a junction is one folder, never entered or emptied") << FilesSetup([](FakeFileSystem& fs) {
            fs.addFileOfSize("C:\\Keep\\a", 10);
            fs.addFileOfSize("C:\\Keep\\b", 20);
            fs.addJunction("C:\\T\\j", "C:\\Keep");
        }) << CountTriple{0, 1, 0} << CountTriple{} << QStringList{"C:\\T\\j", "C:\\Keep\\a", "C:\\Keep\\b"};
        // The two folders are "sub" and "locked". The file inside is not counted because it cannot
        // be listed, and since "locked" stays, "sub" stays with it and nothing is reported as
        // removed.
        QTest::newRow("an unlistable folder counts for nothing") << FilesSetup([](FakeFileSystem& fs) {
            fs.addFileOfSize("C:\\T\\sub\\locked\\x", 10);
            fs.setUnreadable("C:\\T\\sub\\locked");
        }) << CountTriple{0, 2, 0} << CountTriple{} << QStringList{"C:\\T\\sub\\locked\\x"};
        // Only a folder can be a target. A file at that path is neither measured nor deleted,
        // though its 10 bytes could be.
        QTest::newRow("a target that is a file")
            << FilesSetup([](FakeFileSystem& fs) { fs.addFileOfSize("C:\\T", 10); }) << CountTriple{} << CountTriple{}
            << QStringList{"C:\\T"};
        QTest::newRow("a missing target")
            << FilesSetup([](FakeFileSystem&) {}) << CountTriple{} << CountTriple{} << QStringList();
    }

    void folders()
    {
        QFETCH(FilesSetup, setup);
        QFETCH(CountTriple, measured);
        QFETCH(CountTriple, removed);
        QFETCH(QStringList, kept);
        FakeFileSystem& fs = fakes->files();
        setup(fs);
        // Measured before the clean, on the same fake that the clean then changes. stats is static
        // and works on the platform in use, so it needs no worker.
        QCOMPARE(CleanerWorker::stats(T), measured);
        QVERIFY(removed_below(fs, "C:\\").empty());  // measuring changes nothing
        // Remembered before the clean, because the target is a file in one row and missing in
        // another; the last check then requires the same answer as here, not simply that a folder
        // exists.
        const bool target_is_folder = fs.isDirectory(T.toStdString());
        CleanerWorker worker("soft", false, true, false, true);
        QCOMPARE(worker.clean_dir(T), removed);
        // exists() alone is not enough for a link whose target is missing, such as "dangling"; the
        // link itself is asked for as well.
        for (const QString& path : kept)
            QVERIFY2(fs.exists(path.toStdString()) || fs.isSymlink(path.toStdString()), qPrintable(path));
        QVERIFY(removed_below(fs, "C:\\keep").empty());  // what the links point to stays
        QCOMPARE(fs.isDirectory(T.toStdString()), target_is_folder);  // the target itself always stays
    }

    void unsafe_targets_are_left_alone_data()
    {
        QTest::addColumn<FilesSetup>("setup");
        QTest::addColumn<bool>("safe");
        const std::string temp = std::string(LOCAL) + "\\Temp";
        // The functions run after this one has returned, so both lambdas copy `temp` instead of
        // referring to it. `target` points to a string literal and lives as long as the program.
        auto link_to = [temp](const char* target) {
            return FilesSetup([temp, target](FakeFileSystem& fs) {
                fs.addDirectory(target);
                fs.addSymlink(temp, target);
            });
        };
        QTest::newRow("a plain folder") << FilesSetup([temp](FakeFileSystem& fs) { fs.addDirectory(temp); }) << true;
        // The counterpart of the refused rows: a link as such is no reason to refuse a target.
        // What counts is where it leads, and an ordinary folder elsewhere is emptied through it.
        QTest::newRow("link to a folder elsewhere") << link_to("C:\\Elsewhere") << true;
        QTest::newRow("link to the drive root") << link_to("C:\\") << false;
        // Written in another case than the folder that was created, so the comparison with the
        // protected folder has to ignore letter case.
        QTest::newRow("link to the Windows folder") << link_to("C:\\WINDOWS") << false;
        QTest::newRow("junction to the profile") << FilesSetup([temp](FakeFileSystem& fs) {
            fs.addDirectory("C:\\Users\\player");
            fs.addJunction(temp, "C:\\Users\\Player");
        }) << false;
        // Emptying C:\Users would take the profile with it, so a folder that contains a protected
        // one is refused as well.
        QTest::newRow("link to the folder above the profile") << link_to("C:\\Users") << false;
        // The link leads to "C:\Hop", which is harmless by name. Only following the chain to its
        // end shows the drive root.
        QTest::newRow("link to a link to the drive root") << FilesSetup([temp](FakeFileSystem& fs) {
            fs.addSymlink("C:\\Hop", "C:\\");
            fs.addSymlink(temp, "C:\\Hop");
        }) << false;
        // The Windows folder is itself a link: the folder it lies in is protected too.
        QTest::newRow("link to where the Windows folder lies") << FilesSetup([temp](FakeFileSystem& fs) {
            fs.addFileOfSize("D:\\Win\\explorer.exe", 100);
            fs.addSymlink("C:\\Windows", "D:\\Win");
            fs.addSymlink(temp, "D:\\Win");
        }) << false;
    }

    void unsafe_targets_are_left_alone()
    {
        QFETCH(FilesSetup, setup);
        QFETCH(bool, safe);
        FakeFileSystem& fs = fakes->files();
        // These files lie directly in the Windows folder, in the profile and in the drive root.
        // They give an emptying of any of these places something to delete, which the check of the
        // removed paths would then show.
        fs.addFileOfSize("C:\\Windows\\notepad.exe", 100);
        fs.addFileOfSize("C:\\Users\\player\\Documents\\thesis.docx", 100);
        fs.addFileOfSize("C:\\pagefile.sys", 100);
        setup(fs);
        const std::string temp = std::string(LOCAL) + "\\Temp";
        // Written after the setup, when Temp may already be a link, so that the path is the one
        // the worker itself would use to reach the file.
        fs.addFileOfSize(temp + "\\junk.tmp", 10);
        // The Windows folder has to be protected even when the variable does not name it; the
        // worker then falls back to C:\Windows.
        fakes->env().unset("WINDIR");

        // A scan followed by a clean on the same machine. The scan changes nothing, so the clean
        // must report the same size; a difference would mean that the user was promised something
        // other than what was removed.
        CleanerWorker scan("soft", false, true, false, false);
        QSignalSpy measured(&scan, &CleanerWorker::finished);
        scan.run();
        QCOMPARE(measured.size(), 1);
        const auto found = measured.at(0).at(0).value<CleanerResult>();
        CleanerWorker clean("soft", false, true, false, true);
        QSignalSpy emptied(&clean, &CleanerWorker::finished);
        clean.run();
        QCOMPARE(emptied.size(), 1);
        const auto removed = emptied.at(0).at(0).value<CleanerResult>();
        if (safe) {
            QVERIFY(found.size > 0);
            QCOMPARE(removed.size, found.size);
            QVERIFY(!fs.exists(temp + "\\junk.tmp"));
        } else {
            // A refused target is left out of the scan too. Otherwise it would offer space that
            // the clean then does not free.
            QCOMPARE(found.size, 0);
            QCOMPARE(removed.size, 0);
            QVERIFY(fs.removedPaths().empty());
        }
    }

    void simulated_machine_counts_what_really_went()
    {
        SimulatedMachine m;
        QVERIFY(m.init());
        use(m.platform);
        const QString temp = m.host("Users/player/AppData/Local/Temp");
        QVERIFY(write_bytes(temp + "/a.tmp", 100));
        QVERIFY(write_bytes(temp + "/DeskTop.INI", 3));
        QVERIFY(write_bytes(temp + "/THUMBS.db", 4));
        QVERIFY(write_bytes(temp + "/.dotfile", 5));
        QVERIFY(write_bytes(temp + "/.dotdir/x", 6));
        QVERIFY(write_bytes(temp + "/sub/b.bin", 200));
        QVERIFY(write_bytes(temp + "/sub/nested/c", 300));
        QVERIFY(write_bytes(temp + "/ro.txt", 7));
        // On Linux the mode of a file does not stop its deletion, since only the folder's rights
        // count. The file can therefore stay only because its read-only state is checked, as
        // Windows would do.
        QVERIFY(::chmod((temp + "/ro.txt").toUtf8().constData(), 0444) == 0);
        QVERIFY(write_bytes(m.outside("file5000"), 5000));
        QVERIFY(write_bytes(m.outside("dir/inner"), 50));
        QVERIFY(write_bytes(m.host("Users/player/Documents/keep.doc"), 60));
        QVERIFY(make_link(m.outside("file5000"), temp + "/to-file"));
        QVERIFY(make_link(m.outside("dir"), temp + "/to-dir"));
        // A link inside a sub-folder that goes as a whole. The documents it leads to belong to the
        // machine, where deleting is allowed, so only the handling of links protects them.
        QVERIFY(make_link(m.host("Users/player/Documents"), temp + "/sub2/to-docs"));
        QVERIFY(make_link(m.outside("missing"), temp + "/dangling"));
        QVERIFY(write_bytes(m.host("Windows/Temp/w.log"), 40));

        // Covers the entire temporary folder, also the part outside the machine, and leaves out
        // just the two targets. Compared again at the end, it shows any change elsewhere in
        // content, mode or link target.
        const QByteArray outside_before = tree_checksum(m.dir.path(), {temp, m.host("Windows/Temp")});
        // What the emptying may take: every entry below the two targets except the dot and
        // spared ones at the top and the read-only file.
        auto removable = [&](const QString& top) {
            // Collects every entry, also those that are expected to stay; the loop after the run
            // sorts out what went. The flags are needed for completeness: Hidden brings the dot
            // entries and System the link whose target is missing. Links are listed but not
            // entered.
            QList<QPair<QString, qint64>> out;
            QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString p = it.next();
                struct stat st {};
                ::lstat(p.toUtf8().constData(), &st);
                // A folder is stored as -1, which no file can have as its size; 0 would not do, as
                // an empty file has it too.
                out.append({p, S_ISDIR(st.st_mode) ? -1 : static_cast<qint64>(st.st_size)});
            }
            return out;
        };
        const auto before = removable(temp) + removable(m.host("Windows/Temp"));

        CleanerWorker worker("soft", false, true, false, true);
        QSignalSpy done(&worker, &CleanerWorker::finished);
        worker.run();
        QCOMPARE(done.size(), 1);
        const auto r = done.at(0).at(0).value<CleanerResult>();

        qint64 files = 0, dirs = 0, bytes = 0;
        for (const auto& [path, size] : before) {
            // lstat asks for the entry itself. With stat, the dangling link would look gone
            // although it is still there, and the expected counts would be one too high.
            struct stat st {};
            if (::lstat(path.toUtf8().constData(), &st) == 0)
                continue;
            if (size < 0) {
                ++dirs;
            } else {
                ++files;
                // For a link this is the length of its target path, the size lstat gives, and
                // never the 5,000 bytes of the file it leads to. The worker has to report the same
                // value.
                bytes += size;
            }
        }
        // The report is compared with what is missing on disk, not with fixed numbers, so an entry
        // counted but not deleted, or deleted but not counted, fails here.
        QCOMPARE(r.files, files);
        QCOMPARE(r.dirs, dirs);
        QCOMPARE(r.size, bytes);
        QCOMPARE(tree_checksum(m.dir.path(), {temp, m.host("Windows/Temp")}), outside_before);
        for (const char* stays : {"/DeskTop.INI", "/THUMBS.db", "/.dotfile", "/.dotdir/x", "/ro.txt"})
            QVERIFY2(QFileInfo::exists(temp + stays), stays);
        QVERIFY(QFileInfo(temp + "/dangling").isSymLink());  // nothing to measure, so it stays
        QVERIFY(!QFileInfo::exists(temp + "/sub"));
        QVERIFY(!QFileInfo::exists(m.host("Windows/Temp/w.log")));
        // There is one detail per target, in target order. The second is given in full: one file,
        // no folder, 40 bytes, and the Windows form of the path instead of the host's.
        QCOMPARE(r.details.size(), 2);
        QCOMPARE(r.details[0].path, QString(LOCAL) + "\\Temp");
        QCOMPARE(r.details[1], (FolderDetail{"C:\\Windows\\Temp", 1, 0, 40}));
    }

    void simulated_link_to_the_profile_is_left_alone()
    {
        SimulatedMachine m;
        QVERIFY(m.init());
        use(m.platform);
        QVERIFY(write_bytes(m.host("Users/player/Documents/thesis.docx"), 100));
        QVERIFY(write_bytes(m.host("Users/player/notes.txt"), 100));
        // The user's Temp is a link to the profile, with a case the host does not have.
        QVERIFY(make_link("../..", m.host("Users/player/AppData/Local/Temp")));
        // The host's file system tells upper and lower case apart, so this spelling exists there
        // only after the path has been matched without regard to case. The comparison with the
        // profile must ignore case too, or the link would pass as an ordinary folder.
        m.builder.env().set("LOCALAPPDATA", "C:\\USERS\\Player\\AppData\\Local");
        // Nothing is left out of this checksum, not even the targets: a refused link must leave
        // the whole machine exactly as it was.
        const QByteArray before = tree_checksum(m.dir.path());
        CleanerWorker worker("soft", false, true, false, true);
        QSignalSpy done(&worker, &CleanerWorker::finished);
        worker.run();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).value<CleanerResult>().size, 0);
        QCOMPARE(tree_checksum(m.dir.path()), before);
    }

    void generated_tree_leaves_everything_else_alone()
    {
        SimulatedMachine m;
        QVERIFY(m.init());
        use(m.platform);
        // The three places the worker may empty. They are also the first parents of the generated
        // tree, so each starts with the same chance of getting entries.
        const QStringList tops{m.host("Users/player/AppData/Local/Temp"), m.host("Windows/Temp"),
                               m.host("Users/player/AppData/Local/Google/Chrome/User Data/Default/Cache")};
        QStringList elsewhere{m.host("Users/player/Documents"), m.host("Windows/System32"), m.outside("data")};
        for (const QString& e : elsewhere) {
            QVERIFY(write_bytes(e + "/file.bin", 123));
            QVERIFY(write_bytes(e + "/deep/file2.bin", 321));
        }
        // The fixed seed makes every run build the same tree, so a failure can be repeated.
        QRandomGenerator rng(20261215);
        QStringList folders = tops;
        QStringList read_only;
        for (int i = 0; i < 600; ++i) {
            // The list grows with each folder created below, so later entries land ever deeper.
            // The number in the name keeps the entries apart, and none overwrites another.
            const QString parent = folders[rng.bounded(folders.size())];
            const QString path = parent + "/e" + QString::number(i);
            // One entry in six is a folder, one in six a link and four in six are files; about a
            // third of the files of case 2, some 33 of 600 entries, become read-only.
            switch (rng.bounded(6)) {
            case 0:
                QVERIFY(QDir().mkpath(path));
                folders << path;
                break;
            // The braces give `target` a scope of its own; without them the later case labels
            // would jump past its initialisation, which C++ does not allow.
            case 1: {
                const QString target = elsewhere[rng.bounded(elsewhere.size())];
                // Points to the folder or to the file in it, about half the time each, because
                // removing a link to a folder takes a different path from removing a link to a
                // file.
                QVERIFY(make_link(rng.bounded(2) ? target : target + "/file.bin", path));
                break;
            }
            case 2:
                QVERIFY(write_bytes(path, rng.bounded(200)));
                if (rng.bounded(3) == 0) {
                    ::chmod(path.toUtf8().constData(), 0444);
                    read_only << path;
                }
                break;
            default:
                QVERIFY(write_bytes(path, rng.bounded(2000)));
            }
        }
        // A folder without any access rights (root still enters it; others cannot).
        QVERIFY(write_bytes(tops[0] + "/sealed/inner", 10));
        ::chmod((tops[0] + "/sealed").toUtf8().constData(), 0);
        // Leaves out the three targets and covers everything the links lead to, so a single file
        // deleted through a link changes it.
        const QByteArray before = tree_checksum(m.dir.path(), tops);

        CleanerWorker worker("soft", true, true, false, true);
        QSignalSpy done(&worker, &CleanerWorker::finished);
        worker.run();
        ::chmod((tops[0] + "/sealed").toUtf8().constData(), 0755);
        QCOMPARE(done.size(), 1);
        // The sealed folder has its rights back by now, which the temporary folder also needs to
        // be able to delete itself at the end.
        QCOMPARE(tree_checksum(m.dir.path(), tops), before);
        // The list holds files at any depth. A read-only file in a sub-folder has to survive too,
        // and with it every folder above it.
        for (const QString& ro : read_only)
            QVERIFY(QFileInfo::exists(ro));
        // Makes sure that the clean did something: one that deleted nothing would pass all the
        // checks above.
        QVERIFY(done.at(0).at(0).value<CleanerResult>().files > 0);
    }

    // Names Linux allows and no Windows name can hold, planted in a target: they climb out
    // of it or loop back to its parent once joined onto the folder. Nothing outside the
    // targets changes, both operations end, and the report says exactly what went.
    void hostile_names_data()
    {
        QTest::addColumn<QString>("target");  // below the local application-data folder
        QTest::addColumn<QByteArray>("name");  // below the target; "/" separates host folders
        QTest::addColumn<bool>("folder");  // a folder holding a file, else a file
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("kept_folders");  // measured by the scan, left by the clean
        const QString temp = "Temp";
        const QString chrome = "Google/Chrome/User Data/Default/Cache";
        // Joined onto the folder, the first ".." cancels "x" and the next three leave Temp, Local
        // and AppData, which ends at the profile's Documents\notes.txt. On Linux the backslashes
        // are ordinary characters, so on disk this is one file name.
        QTest::newRow("climbing to the profile")
            << temp << QByteArray("x\\..\\..\\..\\..\\Documents\\notes.txt") << false << true << 0;
        QTest::newRow("climbing to a sibling") << temp << QByteArray("x\\..\\..\\..\\Roaming") << true << true << 0;
        // Six steps up: one for "x" and five for Cache, Default, User Data, Chrome and Google.
        // That reaches the local folder and its "Keep", one of the victims.
        QTest::newRow("climbing out of a cache")
            << chrome << QByteArray("x\\..\\..\\..\\..\\..\\..\\Keep") << true << true << 0;
        // Resolves to the folder above the target, which contains the target again. A walk that
        // followed it would go round without end, hence the time limit in the test.
        QTest::newRow("a loop to the parent") << temp << QByteArray("x\\..\\..") << true << true << 0;
        // Here the name leads from "sub" back to the target. The scan counts "sub" as a folder,
        // but the clean cannot remove it while the hostile entry is inside, which is the one kept
        // folder of this row.
        QTest::newRow("a loop inside a sub-folder") << temp << QByteArray("sub/x\\..\\..") << true << true << 1;
        QTest::newRow("a colon") << temp << QByteArray("a:b.txt") << false << true << 0;
        QTest::newRow("a star") << temp << QByteArray("*.tmp") << true << true << 0;
        // The only row whose entry goes: the bytes are not valid text, but they hold no character
        // that Windows forbids and do not climb. The folder, its inner file and 20 bytes are part
        // of the report.
        QTest::newRow("not UTF-8") << temp << QByteArray("\xff\xfe-old") << true << false << 0;
    }

    void hostile_names()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, name);
        QFETCH(bool, folder);
        QFETCH(bool, stays);
        QFETCH(int, kept_folders);
        SimulatedMachine m;
        QVERIFY(m.init());
        use(m.platform);
        const QString local = m.host("Users/player/AppData/Local");
        const QStringList targets{local + "/Temp", local + "/Google/Chrome/User Data/Default/Cache",
                                  m.host("Windows/Temp")};
        for (const QString& victim : VICTIMS)
            QVERIFY(write_bytes(m.host("Users/player/" + victim), 50));
        for (const QString& t : targets)
            QVERIFY(write_bytes(t + "/junk.tmp", 10));
        // Put together as bytes, since the name may not survive a conversion to QString and back.
        const QByteArray hostile = QFile::encodeName(local + "/" + target) + "/" + name;
        // Creates the parent only. Cutting at the last "/" gives the target itself, or "sub" below
        // it in the row that has one; backslashes do not separate folders here.
        QVERIFY(QDir().mkpath(QFile::decodeName(hostile.left(hostile.lastIndexOf('/')))));
        QVERIFY(plant(hostile, folder, 20));
        // Two pictures of the same state: the checksum shows whether anything outside the targets
        // changed, and the raw tree lets the report be compared entry by entry with what is
        // missing.
        const QByteArray outside_before = tree_checksum(m.dir.path(), targets);
        const RawTree before = raw_tree(m.dir.path());

        CleanerWorker scan("soft", true, true, false, false);
        QSignalSpy scanned(&scan, &CleanerWorker::finished);
        QVERIFY2(runs_to_the_end(scan), "the scan did not end");
        CleanerWorker clean("soft", true, true, false, true);
        QSignalSpy cleaned(&clean, &CleanerWorker::finished);
        QVERIFY2(runs_to_the_end(clean), "the clean did not end");
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(cleaned.size(), 1);

        QCOMPARE(tree_checksum(m.dir.path(), targets), outside_before);
        struct stat st {};
        // Asked with the raw bytes, so the answer is about the planted entry and not about the
        // file its name would climb to.
        QCOMPARE(::lstat(hostile.constData(), &st) == 0, stays);
        const CountTriple went = gone(before, raw_tree(m.dir.path()));
        QCOMPARE(totals(cleaned.at(0).at(0).value<CleanerResult>()), went);
        // The scan must announce what the clean then takes, plus the folders that stay. With the
        // three junk files, the row of the sub-folder loop gives (3, 0, 30) removed and (3, 1, 30)
        // measured.
        QCOMPARE(totals(scanned.at(0).at(0).value<CleanerResult>()),
                 (CountTriple{went.files, went.folders + kept_folders, went.bytes}));
    }

    // A folder that shows up again below itself, as on a file system with folder links that
    // its listing does not report as links, is walked once: measuring and emptying end.
    void a_folder_reached_twice_is_walked_once()
    {
        FakeFileSystem& fs = fakes->files();
        fs.addFileOfSize("C:\\T\\sub\\a\\f", 10);
        // Adds a second name for "a" below itself, so a walk that trusts names alone would find
        // a\again\again and so on without end.
        fs.addFolderAlias("C:\\T\\sub\\a\\again", "C:\\T\\sub\\a");
        std::atomic<bool> stop{false};
        // The flag is passed to the measuring so that a hang can be broken off; the overload that
        // takes the file system directly accepts it.
        CountTriple measured;
        QVERIFY2(ends_in_time([&] { measured = CleanerWorker::stats(fs, T, &stop); }, [&] { stop = true; }),
                 "the measuring did not end");
        QCOMPARE(measured, (CountTriple{1, 3, 10}));  // sub, a, and a again as one folder
        CleanerWorker worker("soft", false, true, false, true);
        // Starts at a value that no clean returns. With zeros, the expected result would already
        // stand there before clean_dir had assigned anything.
        CountTriple removed{-1, -1, -1};
        QVERIFY2(ends_in_time([&] { removed = worker.clean_dir(T); }, [&] { worker.request_stop(); }),
                 "the emptying did not end");
        QCOMPARE(removed, CountTriple{});  // the second name cannot go, so its folder stays
        QVERIFY(fs.isDirectory("C:\\T\\sub\\a"));
    }

    // The clean with every hostile name at once, on a machine seeded the way a user seeds one.
    void seeded_machine_keeps_everything_outside_the_targets()
    {
        QTemporaryDir dir;
        const QString seeded = seedSimMachine(dir.filePath("machine"));
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        const auto root = SimMachine::checkRoot(dir.filePath("machine").toStdString());
        QVERIFY(root.ok());
        // Builds the platform the way the program itself does for a simulated machine, with its
        // real parts, where the other tests put theirs together by hand.
        BackendMode mode;
        mode.kind = BackendMode::Kind::Simulated;
        mode.simRoot = *root;
        // A copy, so that its environment can be replaced while the other parts stay as they were
        // made.
        auto platform = std::make_shared<Platform>(*makePlatform(mode));
        // The variables are given here in full, so the targets do not depend on the account or the
        // environment under which the tests run.
        platform->env = std::make_shared<HostEnvironment>(
            PathMap::simulated(*root),
            std::vector<std::pair<std::string, std::string>>{
                {"LOCALAPPDATA", LOCAL}, {"WINDIR", "C:\\Windows"}, {"USERPROFILE", "C:\\Users\\player"}});
        use(platform);

        const QString profile = QString::fromStdString(*root) + "/C/Users/player";
        for (const QString& victim : VICTIMS)
            QVERIFY(write_bytes(profile + "/" + victim, 50));
        // Kept as bytes because the names added to it are bytes too, and because the raw tree is
        // keyed by exactly such paths.
        const QByteArray temp = QFile::encodeName(profile + "/AppData/Local/Temp");
        const QByteArray cache = QFile::encodeName(profile + "/AppData/Local/Google/Chrome/User Data/Default/Cache");
        QVERIFY(plant(temp + "/x\\..\\..\\..\\..\\Documents\\notes.txt", false, 20));
        QVERIFY(plant(temp + "/x\\..\\..\\..\\Roaming", true, 20));
        QVERIFY(plant(temp + "/x\\..\\..", true, 20));
        QVERIFY(plant(temp + "/a:b*.tmp", false, 20));
        QVERIFY(plant(temp + "/\xff\xfe-old", true, 20));
        QVERIFY(plant(cache + "/x\\..\\..\\..\\..\\..\\..\\Keep", true, 20));

        CleanerWorker worker("recommended", true, true, false, true);
        QStringList targets;
        // Asked for before the clean and turned into host paths, as the checksum works on the
        // host's tree. Using the worker's own list keeps the exception as narrow as what it really
        // empties.
        for (const QString& folder : worker.get_folders())
            targets << QString::fromStdString(platform->files->toHost(folder.toStdString()));
        // Two temporary folders and three browser caches are always there with these settings;
        // profiles on the seeded machine can only add to the five. A shorter list would mean that
        // the variables were not understood.
        QVERIFY(targets.size() >= 5);
        const QByteArray outside_before = tree_checksum(QString::fromStdString(*root), targets);
        const RawTree before = raw_tree(QString::fromStdString(*root));
        QSignalSpy done(&worker, &CleanerWorker::finished);
        QVERIFY2(runs_to_the_end(worker), "the clean did not end");
        QCOMPARE(done.size(), 1);
        QCOMPARE(tree_checksum(QString::fromStdString(*root), targets), outside_before);
        const RawTree after = raw_tree(QString::fromStdString(*root));
        QCOMPARE(totals(done.at(0).at(0).value<CleanerResult>()), gone(before, after));
        QVERIFY(!after.count(temp + "/setup_log.txt"));  // the seeded junk went
        QVERIFY(after.count(temp + "/x\\..\\..") && !after.count(temp + "/\xff\xfe-old"));
    }

    // The profiles build on each other: "soft" closes the fewest programs, "recommended" more of
    // them by name, and "extreme" also the user's other programs.
    void candidates_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("own_user");  // of the program's own process
        QTest::addColumn<QStringList>("expected");  // "pid label"
        const QStringList recommended{"10 Google Update", "11 OneDrive", "14 Spotify", "15 Spotify"};
        QTest::newRow("soft") << "soft"
                              << "player" << QStringList{"10 Google Update"};
        QTest::newRow("recommended") << "recommended"
                                     << "player" << recommended;
        // The profiles that close by name do not depend on whose the processes are.
        QTest::newRow("soft, own user unreadable") << "soft" << UNSET << QStringList{"10 Google Update"};
        QTest::newRow("recommended, own process not listed") << "recommended" << NOT_LISTED << recommended;
        // Without its own user "extreme" cannot tell its user's programs from everyone
        // else's: it closes nothing.
        QTest::newRow("extreme, own process not listed") << "extreme" << NOT_LISTED << QStringList{};
        QTest::newRow("extreme, own user empty") << "extreme"
                                                 << "" << QStringList{};
        QTest::newRow("extreme, own user unreadable") << "extreme" << UNSET << QStringList{};
        // A program without a label of its own appears under its process name in lower case. Left
        // out are games, the genuine audio service, Explorer, protected programs and those of
        // other users or of an unreadable user.
        QTest::newRow("extreme") << "extreme"
                                 << "player"
                                 << QStringList{"10 Google Update",
                                                "11 OneDrive",
                                                "14 Spotify",
                                                "15 Spotify",
                                                "16 epicgameslauncher.exe",
                                                "17 Battle.net",
                                                "20 rtkauduservice64.exe",
                                                "21 rtkauduservice64.exe",
                                                "25 noexe.exe",
                                                "27 rtkauduservice64.exe"};
    }

    void candidates()
    {
        QFETCH(QString, mode);
        QFETCH(QString, own_user);
        QFETCH(QStringList, expected);
        FakeProcessTable& t = fakes->processes();
        // The worker finds its own user through this pid. In the rows where the process is not
        // added, the pid exists but the listing has no entry for it.
        t.setOwnPid(5);
        const std::string own = own_user.toStdString();
        if (own_user != NOT_LISTED)  // the program itself, under a name no table knows
            t.add(proc(5, "zaruza-dev", std::nullopt, own_user == UNSET ? nullptr : own.c_str()));
        // Found under its label although the case of the name differs; this is the one program
        // that all three profiles close.
        t.add(proc(10, "GUpdate.exe"));
        t.add(proc(11, "OneDrive.exe"));
        t.add(proc(12, "vgtray.exe"));  // protected, though a close map lists it
        t.add(proc(13, nullptr));
        t.add(proc(14, "spotify.exe"));
        t.add(proc(15, "Spotify.exe"));
        // Lies in a folder that belongs to games, yet "extreme" lists it: launchers are closed,
        // the games they start are not.
        t.add(proc(16, "EpicGamesLauncher.exe", "C:\\Program Files\\Epic Games\\Launcher\\EpicGamesLauncher.exe"));
        t.add(proc(17, "battle.net.exe", "C:\\Program Files (x86)\\Battle.net\\Battle.net.exe"));
        // A game is recognised by its folder, here on another drive and in an unusual letter case,
        // and stays open even under "extreme".
        t.add(proc(18, "Racer.exe", "D:\\Library\\SteamApps\\Common\\Racer\\Racer.exe"));
        // The path has forward slashes and another case but is the real system folder, so the
        // service counts as genuine and is spared. The next two entries carry the same name from
        // other folders and are closed.
        t.add(proc(19, "RtkAudUService64.exe", "c:/WINDOWS/system32/RtkAudUService64.exe"));
        t.add(proc(20, "rtkauduservice64.exe", "C:\\Users\\player\\Downloads\\rtkauduservice64.exe"));
        t.add(proc(21, "rtkauduservice64.exe", "C:\\Program Files\\Realtek Audio\\rtkauduservice64.exe"));
        t.add(proc(22, "notepad.exe", "C:\\Windows\\notepad.exe", "someone-else"));
        t.add(proc(23, "explorer.exe", "C:\\Windows\\explorer.exe"));
        t.add(proc(24, "svchost.exe", "C:\\Windows\\System32\\svchost.exe", "SYSTEM"));
        t.add(proc(25, "noexe.exe"));
        t.add(proc(26, "Setup.exe", "C:\\Riot Games\\x\\Setup.exe", nullptr));  // a game, whose owner is hidden
        // A path that cannot be read gives no proof that the service is genuine, so it is treated
        // like any other program of the user.
        t.add(proc(27, "rtkauduservice64.exe"));  // path withheld
        t.add(proc(28, "RtkAudUService64.exe", "C:\\Program Files\\Realtek\\Audio\\RtkAudUService64.exe"));
        t.add(proc(29, "blank.exe", "C:\\Tools\\blank.exe", ""));  // its user reads as empty
        t.add(proc(30, "hidden.exe", "C:\\Tools\\hidden.exe", nullptr));  // its user cannot be read

        CleanerWorker worker(mode, false, false, true);
        auto found = worker.candidates();
        QVERIFY(found.ok());
        QStringList got;
        // The results come in the order of the table, and the comparison below keeps that order,
        // so two processes with the same label are both expected.
        for (const CloseCandidate& c : *found)
            got << QString::number(c.pid) + " " + c.label;
        QCOMPARE(got, expected);
        QVERIFY(fakes->processes().calls().empty());  // listing touches no process
    }

    void candidates_fail_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("listing_fails");
        QTest::newRow("unknown profile") << "aggressive" << false;
        QTest::newRow("listing fails") << "recommended" << true;
        QTest::newRow("listing fails, extreme") << "extreme" << true;
    }

    // Both an unknown profile and a failed listing must give an error. An empty list would tell
    // the user that there is nothing to close.
    void candidates_fail()
    {
        QFETCH(QString, mode);
        QFETCH(bool, listing_fails);
        if (listing_fails)
            fakes->processes().failNextSnapshot(Error::osError("the process list cannot be read"));
        CleanerWorker worker(mode, false, false, true);
        QVERIFY(!worker.candidates().ok());
    }

    void genuine_audio_service_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("windir");
        QTest::addColumn<bool>("genuine");
        // One value for both variables that name program folders. When they are unset, the row for
        // the folder below C:\Program Files shows that the usual location is assumed.
        QTest::addColumn<QString>("program_files");  // both program folders; the working folder is C:\Users\tester
        const QString n = "RtkAudUService64.exe";
        QTest::newRow("System32, any case") << n << "C:\\windows\\SYSTEM32\\RtkAudUService64.exe"
                                            << "C:\\Windows" << true << UNSET;
        QTest::newRow("WINDIR unset") << n << "C:\\Windows\\System32\\RtkAudUService64.exe" << UNSET << true << UNSET;
        QTest::newRow("other Windows folder") << n << "D:\\Win\\SysWOW64\\x\\RtkAudUService64.exe"
                                              << "D:\\Win" << true << UNSET;
        // The file is called differently from the process: the decision rests on the process name
        // and on the folder, at any depth below it, not on the file name in the path.
        QTest::newRow("driver store") << n << "C:\\Windows\\System32\\DriverStore\\FileRepository\\r.inf\\a.exe"
                                      << "C:\\Windows" << true << UNSET;
        QTest::newRow("Realtek folder") << n << "C:\\Program Files\\Realtek\\Audio\\HDA\\a.exe"
                                        << "C:\\Windows" << true << UNSET;
        // Starts with the same letters as the accepted folder but is another one, so the
        // comparison has to end at a whole folder name.
        QTest::newRow("sibling of Realtek") << n << "C:\\Program Files\\RealtekX\\a.exe"
                                            << "C:\\Windows" << false << UNSET;
        // The path is resolved before it is compared: it begins with System32 but ends at
        // C:\Users\p\a.exe, where anyone with that profile could place a file.
        QTest::newRow("climbing out") << n << "C:\\Windows\\System32\\..\\..\\Users\\p\\a.exe"
                                      << "C:\\Windows" << false << UNSET;
        QTest::newRow("no path") << n << ""
                                 << "C:\\Windows" << false << UNSET;
        QTest::newRow("another name") << "audiodg.exe"
                                      << "C:\\Windows\\System32\\audiodg.exe"
                                      << "C:\\Windows" << false << UNSET;
        // An empty or relative folder variable names no program folder, not one below the
        // working folder.
        QTest::newRow("program folders empty") << n << "C:\\Users\\tester\\Realtek\\a.exe"
                                               << "C:\\Windows" << false << "";
        QTest::newRow("program folders relative") << n << "C:\\Users\\tester\\Apps\\Realtek\\a.exe"
                                                  << "C:\\Windows" << false << "Apps";
        QTest::newRow("program folders elsewhere") << n << "D:\\Apps\\Realtek\\a.exe"
                                                   << "C:\\Windows" << true << "D:\\Apps";
    }

    void genuine_audio_service()
    {
        QFETCH(QString, name);
        QFETCH(QString, exe);
        QFETCH(QString, windir);
        QFETCH(bool, genuine);
        QFETCH(QString, program_files);
        if (program_files != UNSET) {
            fakes->env().set("ProgramFiles", program_files.toStdString());
            fakes->env().set("ProgramFiles(x86)", program_files.toStdString());
        }
        if (windir == UNSET)
            fakes->env().unset("WINDIR");
        else
            fakes->env().set("WINDIR", windir.toStdString());
        ProcessInfo info;
        info.pid = 9;
        info.name = name.toStdString();
        // An empty column leaves the path unset, which is how a listing shows a process that
        // withholds it.
        if (!exe.isEmpty())
            info.exe = exe.toStdString();
        QCOMPARE(CleanerWorker::_is_legitimate_realtek_audio(info), genuine);
    }

    // A window is closed only if it is visible, has one of the two folder window classes in
    // exactly that spelling, and belongs to a process named explorer.exe in any letter case.
    void explorer_windows()
    {
        FakeProcessTable& t = fakes->processes();
        t.add(proc(40, "Explorer.EXE"));
        t.add(proc(41, "notexplorer.exe"));
        FakeWindowSystem& w = fakes->windows();
        w.addWindow({1, 1, 40, "CabinetWClass", true});
        w.addWindow({2, 1, 40, "ExploreWClass", true});
        w.addWindow({3, 1, 40, "CabinetWClass", false});  // hidden
        w.addWindow({4, 1, 40, "cabinetwclass", true});  // class differs in case
        w.addWindow({5, 1, 41, "CabinetWClass", true});  // not Explorer's
        w.addWindow({6, 1, 40, "CabinetWClass", true});  // vanishes meanwhile
        w.addWindow({7, 1, 40, "CabinetWClass", true});
        w.failWindow(6);
        CleanerWorker::_close_explorer_windows();
        // Window 7 is in the list although window 6 fails before it, so one vanished window does
        // not end the loop.
        QCOMPARE(w.closeRequests(), (std::vector<WindowId>{1, 2, 7}));

        w.failEnumeration(Error::osError("no desktop"));
        CleanerWorker::_close_explorer_windows();  // silently nothing
        // The count is still that of the first call: when the windows cannot be listed, no request
        // is sent and no error leaves the function.
        QCOMPARE(w.closeRequests().size(), 3u);
    }

    // With three targets the progress is 85 * n / 3, rounded down: 28, 56 and 85. The rest up to
    // 100 is kept for the background apps, which is why a failed listing ends with an error after
    // 85.
    void signals_of_a_scan_data()
    {
        QTest::addColumn<bool>("cache");
        QTest::addColumn<bool>("apps");
        QTest::addColumn<bool>("listing_fails");
        QTest::addColumn<QStringList>("expected");
        const QString L = QString::fromLatin1(LOCAL);
        const QString chrome = "status analysis_path " + L + "\\Google\\Chrome\\User Data\\Default\\Cache";
        const QString edge = "status analysis_path " + L + "\\Microsoft\\Edge\\User Data\\Default\\Cache";
        const QString opera = "status analysis_path " + L + "\\Opera Software\\Opera Stable\\Cache";
        // With nothing to do the run still reports 100 and finishes, so whoever waits for it is
        // always released.
        QTest::newRow("nothing chosen") << false << false << false << QStringList{"progress 100", "finished"};
        QTest::newRow("three targets") << true << true << false
                                       << QStringList{chrome, "progress 28", edge,           "progress 56",
                                                      opera,  "progress 85", "progress 100", "finished"};
        QTest::newRow("listing fails after the targets")
            << true << true << true << QStringList{chrome,
                                                   "progress 28",
                                                   edge,
                                                   "progress 56",
                                                   opera,
                                                   "progress 85",
                                                   "error the process list cannot be read"};
    }

    void signals_of_a_scan()
    {
        QFETCH(bool, cache);
        QFETCH(bool, apps);
        QFETCH(bool, listing_fails);
        QFETCH(QStringList, expected);
        const std::string edge = std::string(LOCAL) + "\\Microsoft\\Edge\\User Data\\Default\\Cache";
        fakes->files().addFileOfSize(edge + "\\data_1", 4096);
        // Together with the file above this gives two files, one folder and 4096 + 10 = 4106
        // bytes, the detail expected for the middle target. The other two caches are missing and
        // yield no detail.
        fakes->files().addFileOfSize(edge + "\\sub\\f", 10);
        fakes->processes().add(proc(30, "spotify.exe"));
        fakes->processes().setOwnPid(5);
        fakes->processes().add(proc(5, "zaruza-dev"));
        // An open folder window, and "extreme" is the profile that would close it; that no request
        // arrives shows that a scan leaves windows alone too.
        fakes->windows().addWindow({1, 1, 31, "CabinetWClass", true});
        fakes->processes().add(proc(31, "explorer.exe"));
        if (listing_fails)
            fakes->processes().failNextSnapshot(Error::osError("the process list cannot be read"));

        CleanerWorker worker("extreme", cache, false, apps);
        CleanerResult result;
        // Connected before record() is called, as that is what runs the worker. When the run ends
        // in an error this is never called, so the values are checked only for rows that end in
        // "finished".
        QObject::connect(&worker, &CleanerWorker::finished, [&](const CleanerResult& r) { result = r; });
        QCOMPARE(record(worker), expected);
        QVERIFY(fakes->processes().calls().empty());  // a scan touches no process
        QVERIFY(fakes->windows().closeRequests().empty());
        if (expected.last() == "finished") {
            QCOMPARE(result.clean, false);
            if (cache) {
                QCOMPARE(result.details, (QList<FolderDetail>{{QString::fromStdString(edge), 2, 1, 4106}}));
                QCOMPARE(result.size, 4106);
                QCOMPARE(result.apps, (QList<CleanerApp>{{30, "Spotify"}}));
            } else {
                QVERIFY(result.details.isEmpty() && result.apps.isEmpty() && result.size == 0);
            }
        }
    }

    // Each process stands for one way in which closing can go, and the call log then shows how far
    // the worker went with it.
    void closing_apps()
    {
        auto t = std::make_shared<FakeProcessTable>();
        auto add = [&](Pid pid, const char* name, std::function<void(FakeProcess&)> tweak = {}) {
            FakeProcess p;
            p.info = proc(pid, name);
            if (tweak)
                tweak(p);
            t->add(p);
        };
        add(50, "spotify.exe");  // ends when asked
        add(51, "spotify.exe", [](FakeProcess& p) { p.ignoresTerminate = true; });  // ends when killed
        add(52, "onedrive.exe", [](FakeProcess& p) { p.ignoresTerminate = p.survivesKill = true; });
        add(53, "dropbox.exe", [](FakeProcess& p) { p.vanishOnOpen = true; });
        add(54, "teams.exe", [](FakeProcess& p) { p.denyAccess = true; });
        add(55, "acrotray.exe");  // its pid passes to another process just before it is opened
        add(56, "explorer.exe");
        add(57, "onedrive.exe");
        t->setOwnPid(5);
        add(5, "zaruza-dev");
        // The successor was created at 9000 + 55 = 9055, the listed process at 1000 + 55 = 1055.
        // This difference tells the worker that the pid now belongs to someone else.
        t->replaceOnNextOpen({proc(55, "innocent.exe", std::nullopt, "player", 9000.0)});
        fakes->windows().addWindow({9, 1, 56, "CabinetWClass", true});
        fakes->windows().addWindow({8, 1, 56, "Notepad", true});
        auto platform = fakes->buildMutable();
        platform->processes = t;
        use(platform);

        CleanerWorker worker("extreme", false, false, true, true);
        CleanerResult result;
        QObject::connect(&worker, &CleanerWorker::finished, [&](const CleanerResult& r) { result = r; });
        worker.run();
        QCOMPARE(result.clean, true);
        // An app counts as closed whether it ended when asked (50, 57) or when killed (51). The
        // one that survives both (52) is not reported, nor are the vanished, the refused and the
        // replaced one.
        QCOMPARE(result.apps, (QList<CleanerApp>{{50, "Spotify"}, {51, "Spotify"}, {57, "OneDrive"}}));
        QCOMPARE(fakes->windows().closeRequests(), (std::vector<WindowId>{9}));
        // Each app is opened, asked to end and given 2,500 ms; only then is it killed and given
        // another 1,500 ms. For 53, 54 and 55 the log stops at the open. Explorer (56) does not
        // occur at all: its folder window is closed, not its process.
        const std::vector<std::string> expected{
            "open 50",      "terminate 50", "wait 50 2500", "open 51",      "terminate 51", "wait 51 2500", "kill 51",
            "wait 51 1500", "open 52",      "terminate 52", "wait 52 2500", "kill 52",      "wait 52 1500", "open 53",
            "open 54",      "open 55",      "open 57",      "terminate 57", "wait 57 2500"};
        QCOMPARE(t->calls(), expected);
        QVERIFY(t->isAlive(55));  // the later process that got the pid was never touched
        QVERIFY(t->isAlive(52));
    }

    // A clean stopped while it closes apps ends no further app: each one that will not end
    // would hold the stop for its terminate and kill waits, 4 s.
    void a_stop_while_closing_apps_ends_no_more()
    {
        auto t = std::make_shared<StopAtFirstOpen>();
        t->setOwnPid(5);
        t->add(proc(5, "zaruza-dev"));
        for (const Pid pid : {60, 61, 62}) {
            FakeProcess p;
            p.info = proc(pid, "spotify.exe");
            // Processes that never end make each further close as long as it can be, so a worker
            // that went on after the stop would leave its full series of calls in the log.
            p.ignoresTerminate = p.survivesKill = true;
            t->add(p);
        }
        auto platform = fakes->buildMutable();
        platform->processes = t;
        use(platform);

        CleanerWorker worker("recommended", false, false, true, true);
        t->worker = &worker;
        const QStringList events = record(worker);
        QVERIFY(worker.stop_requested());
        QVERIFY2(events.isEmpty(), qPrintable(events.join(u'\n')));  // a stopped clean reports nothing
        // Collects every call whose second word is not 60. The first process may still be handled,
        // since it was being opened when the stop came, but no other may even be opened.
        QStringList touched;
        for (const std::string& call : t->calls()) {
            const QString text = QString::fromStdString(call);
            if (text.section(u' ', 1, 1) != u"60")
                touched << text;
        }
        QVERIFY2(touched.isEmpty(),
                 qPrintable(QStringLiteral("after the stop: ") + touched.join(QStringLiteral(", "))));
        QVERIFY(t->isAlive(61) && t->isAlive(62));
    }

    // Between the listing and the close the pid may pass to another process, also within
    // one tick of the clock that stamps creation times: only the listed process is closed.
    void closing_checks_the_listed_process_data()
    {
        QTest::addColumn<QString>("successor");  // gets the pid just before it is opened; empty: none
        QTest::addColumn<double>("later");  // its creation time after the listed one's
        QTest::addColumn<bool>("timed");  // the listing gave a creation time
        QTest::addColumn<QStringList>("closed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("the listed process") << "" << 0.0 << true << QStringList{"Spotify"}
                                            << QStringList{"open 1600", "terminate 1600", "wait 1600 2500"};
        QTest::newRow("a later process") << "Spotify.exe" << 0.5 << true << QStringList{} << QStringList{"open 1600"};
        // The creation time is equal to the last digit, so the name has to be compared as well;
        // the time alone would let the worker end the wrong program.
        QTest::newRow("another process in the same tick")
            << "notepad.exe" << 0.0 << true << QStringList{} << QStringList{"open 1600"};
        // Nothing tells the listed process from a later one: it is passed over, and the clean
        // goes on.
        QTest::newRow("listed without a creation time")
            << "" << 0.0 << false << QStringList{} << QStringList{"open 1600"};
    }

    void closing_checks_the_listed_process()
    {
        QFETCH(QString, successor);
        QFETCH(double, later);
        QFETCH(bool, timed);
        QFETCH(QStringList, closed);
        QFETCH(QStringList, calls);
        auto t = std::make_shared<FakeProcessTable>();
        t->setOwnPid(5);
        t->add(proc(5, "zaruza-dev"));
        // Created at 1000 + 1600 = 2600. The successor is built for the same pid with `later`
        // added, so 0.5 gives 2600.5 and 0 gives the same instant.
        ProcessInfo listed = proc(1600, "Spotify.exe");
        if (!timed)
            listed.createTime.reset();
        t->add(listed);
        t->add(proc(1700, "explorer.exe"));
        fakes->windows().addWindow({9, 1, 1700, "CabinetWClass", true});
        const std::string next = successor.toStdString();
        if (!successor.isEmpty())
            t->replaceOnNextOpen({proc(1600, next.c_str(), std::nullopt, "player", 1000.0 + later)});
        auto platform = fakes->buildMutable();
        platform->processes = t;
        use(platform);

        CleanerWorker worker("recommended", false, false, true, true);
        QSignalSpy done(&worker, &CleanerWorker::finished);
        worker.run();
        QCOMPARE(done.size(), 1);
        QStringList labels;
        for (const CleanerApp& app : done.at(0).at(0).value<CleanerResult>().apps)
            labels << app.label;
        QCOMPARE(labels, closed);
        QStringList got;
        for (const std::string& call : t->calls())
            got << QString::fromStdString(call);
        QCOMPARE(got, calls);
        // Alive means either the untouched listed process or its successor under the same pid; in
        // both cases nothing may have been ended unless the row expects a closed app.
        QCOMPARE(t->isAlive(1600), closed.isEmpty());
        QVERIFY(fakes->windows().closeRequests().empty());  // only "extreme" closes folder windows
    }

    // A failure to close other than a vanished or refused process ends the clean with its
    // error: it is never passed over as if the app had been left alone on purpose.
    void a_failed_close_is_reported()
    {
        auto t = std::make_shared<OpenFails>();
        t->setOwnPid(5);
        t->add(proc(5, "zaruza-dev"));
        t->add(proc(1600, "Spotify.exe"));
        auto platform = fakes->buildMutable();
        platform->processes = t;
        use(platform);
        CleanerWorker worker("recommended", false, false, true, true);
        // The error is the only signal: no targets were chosen that could report progress before
        // it, and "finished" does not follow an error.
        QCOMPARE(record(worker), QStringList{"error the handle table is full"});
        QVERIFY(t->isAlive(1600));
    }

    // On a simulated machine only its own processes are candidates: a host process of a
    // listed name is neither counted nor tried.
    void candidates_of_a_simulated_machine_are_its_own()
    {
        SimulatedMachine m;
        QVERIFY(m.init());
        // The table reads real processes of the host but is limited to the machine's folder, both
        // for what it shows and for what it may act on.
        m.platform->processes = std::make_shared<LinuxProcessTable>(PathMap::simulated(m.root.toStdString()),
                                                                    ActScope::under(m.root.toStdString()));
        use(m.platform);
        // Declared after the machine and so destroyed before it: the child processes end before
        // the folder they were started from is deleted.
        ChildProcess inside(m.host("Users/player/AppData/Roaming/Spotify"), "Spotify.exe");
        ChildProcess outside(m.outside("apps"), "Spotify.exe");
        // Both must be up before the scan. Otherwise the outside process could be missing from the
        // list simply because it had not started yet.
        QVERIFY(inside.waitReady() && outside.waitReady());

        CleanerWorker scan("recommended", false, false, true);
        auto found = scan.candidates();
        QVERIFY(found.ok());
        QList<quint32> pids;
        for (const CloseCandidate& c : *found)
            pids << c.pid;
        QVERIFY(pids.contains(quint32(inside.pid())));
        QVERIFY(!pids.contains(quint32(outside.pid())));

        CleanerWorker clean("recommended", false, false, true, true);
        QSignalSpy done(&clean, &CleanerWorker::finished);
        clean.run();
        QCOMPARE(done.size(), 1);
        QList<quint32> closed;
        for (const CleanerApp& app : done.at(0).at(0).value<CleanerResult>().apps)
            closed << app.pid;
        QCOMPARE(closed, pids);  // every candidate could be closed
        // Checked on the process itself, not just in the report. Its twin of the same name outside
        // the machine must still be running.
        QVERIFY(!inside.running());
        QVERIFY(outside.running());
    }

    void a_stopped_run_emits_nothing()
    {
        fakes->files().addFileOfSize(std::string(LOCAL) + "\\Temp\\a", 10);
        CleanerWorker worker("soft", true, true, true, true);
        // The request comes before the run and has to survive its start: a worker that cleared the
        // flag at the beginning would go on to empty Temp.
        worker.request_stop();
        QVERIFY(record(worker).isEmpty());
        QVERIFY(fakes->files().exists(std::string(LOCAL) + "\\Temp\\a"));
    }

    // A clean stopped while it empties a target deletes nothing more, in that target or the
    // next, and reports nothing after the target's status.
    void a_stop_while_emptying_ends_the_run_there()
    {
        auto fs = std::make_shared<StopAtFirstDelete>();
        const std::string temp = std::string(LOCAL) + "\\Temp";
        for (const char* name : {"\\a", "\\b", "\\c"})
            fs->addFileOfSize(temp + name, 10);
        fs->addFileOfSize("C:\\Windows\\Temp\\w", 10);
        auto platform = fakes->buildMutable();
        platform->files = fs;
        use(platform);
        CleanerWorker worker("soft", false, true, false, true);
        fs->worker = &worker;
        // The status is sent before the first deletion, so it is the one signal a stop at this
        // point can no longer hold back. Neither progress nor the status of the Windows folder
        // follows.
        QCOMPARE(record(worker), QStringList{"status cleaning_path " + QString::fromStdString(temp)});
        // The one removed file is the one whose deletion requested the stop; the check before the
        // next file ended the loop.
        QCOMPARE(fs->removedPaths().size(), std::size_t(1));
        QVERIFY(fs->exists(temp + "\\b") && fs->exists(temp + "\\c") && fs->exists("C:\\Windows\\Temp\\w"));
    }

    // Names that climb out of their folder once joined, from a listing that let them through:
    // no Firefox profile and no entry of a target is made of them.
    void foreign_names_in_a_listing_are_left_alone()
    {
        auto fs = std::make_shared<ForeignListing>();
        const std::string temp = std::string(LOCAL) + "\\Temp";
        const std::string profiles = std::string(LOCAL) + "\\Mozilla\\Firefox\\Profiles";
        const std::string thesis = "C:\\Users\\player\\Documents\\thesis.docx";
        // The name added to the profile listing climbs out of Profiles, Firefox and Mozilla to
        // "Keep". With the cache folder's name appended it would be this file's folder, so
        // accepting the name would delete the file.
        const std::string kept = std::string(LOCAL) + "\\Keep\\cache2\\data.bin";
        fs->addFileOfSize(temp + "\\junk.tmp", 10);
        fs->addFileOfSize(thesis, 100);
        fs->addFileOfSize(kept, 50);
        fs->addFileOfSize(profiles + "\\a.default\\cache2\\entry", 20);
        // Joined onto Temp, this leads to the thesis above. It is given as a file of 100 bytes, so
        // counting it would show in the totals as well.
        fs->extra[winpath::comparisonKey(temp)] = {
            {"x\\..\\..\\..\\..\\Documents\\thesis.docx", EntryType::File, 100, {}}};
        fs->extra[winpath::comparisonKey(profiles)] = {{"x\\..\\..\\..\\..\\Keep", EntryType::Directory, 0, {}}};
        auto platform = fakes->buildMutable();
        platform->files = fs;
        use(platform);
        CleanerWorker worker("soft", true, true, false, true);
        const QStringList folders = worker.get_folders();
        QVERIFY(folders.contains(QString::fromStdString(profiles + "\\a.default\\cache2")));
        for (const QString& folder : folders)
            QVERIFY2(!folder.contains(QStringLiteral("..")), qPrintable(folder));
        QSignalSpy done(&worker, &CleanerWorker::finished);
        worker.run();
        QCOMPARE(done.size(), 1);
        // The junk file with 10 bytes and the entry of the genuine profile with 20. Both come from
        // the same listings as the foreign names, so skipping a bad name must not drop its
        // neighbours.
        QCOMPARE(totals(done.at(0).at(0).value<CleanerResult>()), (CountTriple{2, 0, 30}));
        QVERIFY(fs->exists(thesis) && fs->exists(kept));
    }
};

// Starts the tests with a QCoreApplication, so they need no display. The class is defined in a
// source file, not a header, which is why its generated meta-object code has to be included after
// it.
QTEST_GUILESS_MAIN(TestCleanerEngine)
#include "test_cleaner_engine.moc"
