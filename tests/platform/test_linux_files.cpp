// The mapped file system on a temporary folder that stands for drive C:, and host mode's
// refusal of every destructive act.

#include "../tools/patience.h"
#include "platform/act_scope.h"
#include "platform/commands.h"
#include "platform/filesystem.h"
#include "platform/linux/linux_file_system.h"
#include "platform/platform.h"
#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zaruza::platform;

namespace {

void writeBytes(const QString& path, int size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QByteArray(size, 'x'));
}

void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

// Files of a folder (each holding its own path), a change of its entries ("A>B" renames A
// to B, "A>" removes A, "+A/f" writes the file A/f), and what alpha\Data\file.txt in that
// folder reads after the change ("" when it is missing).
struct CaseRow {
    const char* what;
    const char* before;
    const char* change;
    const char* found;
};
constexpr CaseRow kCaseRows[] = {
    {"renamed in another case", "Alpha/Data/file.txt", "Alpha>ALPHA", "Alpha/Data/file.txt"},
    {"another folder takes the name", "Alpha/Data/file.txt Beta/Data/file.txt", "Alpha>Gone Beta>aLpHa",
     "Beta/Data/file.txt"},
    {"removed", "Alpha/Data/file.txt", "Alpha>", ""},
    {"made after a miss", "Beta/Data/file.txt", "Beta>ALPHA", "Beta/Data/file.txt"},
    {"a folder found as written renamed below", "Alpha/Data/file.txt", "Alpha/Data>Alpha/DATA", "Alpha/Data/file.txt"},
    {"an entry in the very letter case appears", "Alpha/Data/file.txt", "+alpha/Data/file.txt", "alpha/Data/file.txt"},
};

std::optional<DirEntry> entry(const std::vector<DirEntry>& list, const std::string& name)
{
    for (const auto& e : list)
        if (e.name == name)
            return e;
    return std::nullopt;
}

FileId idOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

// A file system whose walks see the folders of `alike` under one id, as when a folder removed
// mid-walk frees its inode number and a folder made meanwhile gets it.
class RepeatedIds : public LinuxFileSystem {
public:
    RepeatedIds(const LinuxFileSystem& fs, std::vector<FileId> alike) : LinuxFileSystem(fs), m_alike(std::move(alike))
    {
    }

protected:
    FileId walkIdentity(const FileId& onDisk) const override
    {
        // The device of the file system: the volume part of an id is packed otherwise.
        const auto it =
            std::find_if(m_alike.begin(), m_alike.end(), [&](const FileId& id) { return id.index == onDisk.index; });
        return it != m_alike.end() ? FileId{1, m_alike.front().index} : onDisk;
    }

private:
    std::vector<FileId> m_alike;
};

}  // namespace

class TestLinuxFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString drive() const { return m_dir.path() + "/C"; }  // host folder of C:

    LinuxFileSystem scoped() const
    {
        PathMap map;
        map.mapDrive('C', drive().toStdString());
        return LinuxFileSystem(map, ActScope::under(m_dir.path().toStdString()), [] { return std::string("C:\\"); });
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(drive()).removeRecursively();
        QVERIFY(QDir().mkpath(drive() + "/Temp"));
        QVERIFY(QDir().mkpath(m_dir.path() + "/outside"));
    }

    void listingGivesOwnTypes()
    {
        writeBytes(drive() + "/Temp/a.txt", 100);
        QDir().mkpath(drive() + "/Temp/sub");
        writeBytes(m_dir.path() + "/outside/big.bin", 5000);
        QVERIFY(QFile::link(m_dir.path() + "/outside/big.bin", drive() + "/Temp/link.bin"));
        QVERIFY(QFile::link(m_dir.path() + "/outside", drive() + "/Temp/dirlink"));
        auto fs = scoped();
        auto list = fs.list("C:\\Temp");
        QVERIFY(list.ok());
        QCOMPARE(list->size(), std::size_t(4));
        QCOMPARE(entry(*list, "a.txt")->type, EntryType::File);
        QCOMPARE(entry(*list, "a.txt")->size, std::uint64_t(100));
        QCOMPARE(entry(*list, "sub")->type, EntryType::Directory);
        QCOMPARE(entry(*list, "link.bin")->type, EntryType::Symlink);
        QCOMPARE(entry(*list, "dirlink")->type, EntryType::Symlink);
        QVERIFY(fs.isSymlink("C:\\Temp\\link.bin") && fs.isFile("C:\\Temp\\link.bin"));
        QCOMPARE(fs.fileSize("C:\\Temp\\link.bin").value(), std::uint64_t(5000));  // links followed
        QVERIFY(fs.isDirectory("C:\\Temp\\dirlink") && !fs.isJunction("C:\\Temp\\dirlink"));
        QCOMPARE(fs.list("C:\\Missing").kind(), ErrorKind::NotFound);
        QCOMPARE(fs.list("D:\\").kind(), ErrorKind::NotFound);  // unmapped drive
    }

    // Linux lets a name hold what no Windows name can ("\\" above all, which joined onto its
    // folder would climb out of it): such an entry is never listed, and a tree removal
    // leaves it, and so its folder, alone.
    void listingHandsOutOnlyPathComponents_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("plain") << QByteArray("a.tmp") << true;
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe.tmp") << true;
        QTest::newRow("backslash climbing") << QByteArray("x\\..\\..\\Documents") << false;
        QTest::newRow("self loop") << QByteArray("x\\..\\..") << false;
        for (const char c : {'<', '>', ':', '"', '|', '?', '*'})
            QTest::addRow("holds %c", c) << (QByteArray("a") + c + "b") << false;
    }
    void listingHandsOutOnlyPathComponents()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, listed);
        // A folder of the row's own, removed byte-wise at the end: Qt cannot name every entry.
        static int row = 0;
        const QByteArray own = "row" + QByteArray::number(++row);
        const QByteArray folder = QFile::encodeName(drive() + "/Temp/") + own;
        const std::string windows = "C:\\Temp\\" + own.toStdString();
        QVERIFY(::mkdir(folder, 0755) == 0);
        writeBytes(QFile::decodeName(folder) + "/plain", 1);
        QVERIFY(::close(::open(folder + "/" + name, O_CREAT | O_WRONLY, 0644)) == 0);
        QVERIFY(::mkdir(folder + "/sub", 0755) == 0 && ::mkdir(folder + "/sub/" + name, 0755) == 0);
        auto fs = scoped();
        const auto listing = fs.list(windows);
        QVERIFY(listing.ok());
        std::vector<std::string> names;
        for (const DirEntry& e : *listing)
            names.push_back(e.name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected{"plain", "sub"};
        if (listed)
            expected.push_back(name.toStdString());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(names, expected);
        fs.removeTree(windows + "\\sub");
        struct stat st {};
        QCOMPARE(::lstat(folder + "/sub/" + name, &st) == 0, !listed);
        QCOMPARE(::lstat(folder + "/" + name, &st) == 0, true);
        std::error_code ec;
        std::filesystem::remove_all(folder.constData(), ec);
    }

    void letterCaseIsIgnoredOnLookup()
    {
        writeBytes(drive() + "/Program Files/Steam/steamapps/libraryfolders.vdf", 3);
        auto fs = scoped();
        QVERIFY(fs.isFile("c:/program files/steam/STEAMAPPS/LibraryFolders.vdf"));
        QCOMPARE(fs.readFile("C:\\PROGRAM FILES\\steam\\steamapps\\libraryfolders.vdf").value(), std::string("xxx"));
        QCOMPARE(QString::fromStdString(fs.fromHost((drive() + "/Program Files").toStdString())),
                 QString("C:\\Program Files"));
    }

    // A named pipe under a manifest's name is refused at once: reading it would wait for a
    // writer that never comes, and a game scan with it.
    void onlyARegularFileIsRead()
    {
        const QString pipe = drive() + "/Program Files/Steam/steamapps/appmanifest_1.acf";
        QVERIFY(QDir().mkpath(QFileInfo(pipe).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        auto fs = scoped();
        std::atomic<bool> done{false};
        std::optional<Result<std::string>> read;
        std::thread reader([&] {
            read.emplace(fs.readFile("C:\\Program Files\\Steam\\steamapps\\appmanifest_1.acf"));
            done = true;
        });
        const bool alone = wait_until([&] { return done.load(); });
        // A reader stuck in the open is let go by a writer that opens the pipe and closes it.
        while (!done) {
            if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
            std::this_thread::yield();
        }
        reader.join();
        QVERIFY2(alone, "the read waited for a writer");
        QVERIFY(!read->ok());
        QCOMPARE(read->kind(), ErrorKind::AccessDenied);
        QCOMPARE(
            QString::fromStdString(read->error().message),
            QString("access denied: C:\\Program Files\\Steam\\steamapps\\appmanifest_1.acf is not a regular file"));
    }

    // A lookup that fixes letter case answers from the folder as it is now, also after an
    // earlier lookup in the same folder, once the folders are old enough to be remembered.
    void letterCaseLookupsFollowFolderChanges_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kCaseRows)); ++row)
            QTest::newRow(kCaseRows[row].what) << row;
    }

    void letterCaseLookupsFollowFolderChanges()
    {
        QFETCH(int, row);
        // Drive D: lies outside the folder that init() clears and is laid out once, every
        // row's folder as it stands before its first lookup; folders changed in the last few
        // seconds are never remembered.
        const QString d = m_dir.path() + "/D";
        static bool laidOut = false;
        if (!laidOut) {
            for (int i = 0; i < int(std::size(kCaseRows)); ++i)
                for (const QString& file : QString(kCaseRows[i].before).split(' '))
                    writeText(d + QString("/Row%1/").arg(i) + file, file);
            QTest::qSleep(3500);
            laidOut = true;
        }
        const CaseRow& c = kCaseRows[row];
        PathMap map;
        map.mapDrive('D', d.toStdString());
        LinuxFileSystem fs(map, ActScope::under(m_dir.path().toStdString()));
        const std::string lookedUp = "d:\\row" + std::to_string(row) + "\\alpha\\Data\\file.txt";
        for (int again = 0; again < 2; ++again)  // the second time from what the first learnt
            QCOMPARE(fs.readFile(lookedUp).ok(), QString(c.before).startsWith("Alpha"));

        const QString folder = d + QString("/Row%1/").arg(row);
        for (const QString& step : QString(c.change).split(' ')) {
            const QStringList names = step.split('>');
            if (step.startsWith('+'))
                writeText(folder + step.mid(1), step.mid(1));
            else
                QVERIFY(names[1].isEmpty() ? QDir(folder + names[0]).removeRecursively()
                                           : QDir().rename(folder + names[0], folder + names[1]));
        }
        const auto read = fs.readFile(lookedUp);
        QCOMPARE(QString::fromStdString(read.ok() ? *read : std::string()), QString(c.found));
    }

    void deleteRefusesReadOnlyAndFolders()
    {
        writeBytes(drive() + "/Temp/plain.tmp", 1);
        writeBytes(drive() + "/Temp/locked.tmp", 1);
        QFile::setPermissions(drive() + "/Temp/locked.tmp", QFileDevice::ReadOwner);
        auto fs = scoped();
        QVERIFY(fs.removeFile("C:\\Temp\\plain.tmp").ok());
        QVERIFY(!QFile::exists(drive() + "/Temp/plain.tmp"));
        QCOMPARE(fs.removeFile("C:\\Temp\\locked.tmp").kind(), ErrorKind::AccessDenied);
        QVERIFY(QFile::exists(drive() + "/Temp/locked.tmp"));
        QCOMPARE(fs.removeFile("C:\\Temp").kind(), ErrorKind::AccessDenied);
        QCOMPARE(fs.removeFile("C:\\Temp\\gone.tmp").kind(), ErrorKind::NotFound);
    }

    void treeRemovalIsBottomUpAndNeverFollowsLinks()
    {
        writeBytes(drive() + "/Temp/cache/a/f1", 10);
        writeBytes(drive() + "/Temp/cache/a/b/f2", 20);
        QDir().mkpath(drive() + "/Temp/cache/empty");
        writeBytes(m_dir.path() + "/outside/keep.txt", 7);
        QVERIFY(QFile::link(m_dir.path() + "/outside", drive() + "/Temp/cache/a/escape"));
        writeBytes(drive() + "/Temp/stuck/ro.txt", 1);
        writeBytes(drive() + "/Temp/stuck/other.txt", 1);
        QFile::setPermissions(drive() + "/Temp/stuck/ro.txt", QFileDevice::ReadOwner);
        QVERIFY(QFile::link(m_dir.path() + "/outside", drive() + "/Temp/toplink"));

        auto fs = scoped();
        fs.removeTree("C:\\Temp\\cache");
        QVERIFY(!fs.exists("C:\\Temp\\cache"));
        QVERIFY(QFile::exists(m_dir.path() + "/outside/keep.txt"));  // the link went, not its target

        fs.removeTree("C:\\Temp\\stuck");
        QVERIFY(QFile::exists(drive() + "/Temp/stuck/ro.txt"));
        QVERIFY(!QFile::exists(drive() + "/Temp/stuck/other.txt"));

        fs.removeTree("C:\\Temp\\toplink");  // a link at the top stays, and so does its target
        QVERIFY(fs.isSymlink("C:\\Temp\\toplink"));
        QVERIFY(QFile::exists(m_dir.path() + "/outside/keep.txt"));
    }

    // Measuring and removing by descriptors: a tree is counted as it lies, or as it went. A
    // wide folder is queried ahead of its removal on a second thread.
    void treesCountedByDescriptors_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("wide");  // a sub-folder of 150 files
        QTest::addColumn<bool>("gone");
        QTest::newRow("plain tree") << "" << false << true;
        QTest::newRow("a wide folder") << "" << true << true;
        QTest::newRow("a read-only file inside") << "read-only" << false << false;
        QTest::newRow("a read-only file in a wide folder") << "read-only" << true << false;
        QTest::newRow("a link at the top") << "top link" << false << false;
        QTest::newRow("stopped") << "stop" << true << false;
    }
    void treesCountedByDescriptors()
    {
        QFETCH(QString, setup);
        QFETCH(bool, wide);
        QFETCH(bool, gone);
        const QString t = drive() + "/Temp/t";
        writeBytes(t + "/a.bin", 100);
        writeBytes(t + "/sub/b.bin", 200);
        QVERIFY(QDir().mkpath(t + "/sub/deep"));
        writeBytes(m_dir.path() + "/outside/keep.txt", 7);
        const QByteArray target = QFile::encodeName(m_dir.path() + "/outside/keep.txt");
        QVERIFY(QFile::link(m_dir.path() + "/outside/keep.txt", t + "/link"));
        QVERIFY(QFile::link(m_dir.path() + "/outside/missing", t + "/sub/dangling"));
        const std::uint64_t links =
            2 * target.size() - QByteArrayLiteral("keep.txt").size() + QByteArrayLiteral("missing").size();
        TreeCounts plain{2, 2, 300};  // what lies there besides the links
        if (wide) {
            for (int i = 0; i < 150; ++i)
                writeBytes(t + "/wide/f" + QString::number(i), 1);
            plain = {plain.files + 150, plain.folders + 1, plain.bytes + 150};
        }
        std::string top = "C:\\Temp\\t";
        if (setup == u"read-only") {
            const QString ro = t + (wide ? "/wide/ro.txt" : "/sub/ro.txt");
            writeBytes(ro, 5);
            QFile::setPermissions(ro, QFileDevice::ReadOwner);
            plain = {plain.files + 1, plain.folders, plain.bytes + 5};
        } else if (setup == u"top link") {
            QVERIFY(QFile::link(t, drive() + "/Temp/top"));
            top = "C:\\Temp\\top";
        }
        const TreeCounts all{plain.files + 2, plain.folders, plain.bytes + links};
        auto fs = scoped();
        QCOMPARE(fs.measureTree(top, false), plain);
        QCOMPARE(fs.measureTree(top, true), all);
        const std::atomic<bool> stop{setup == u"stop"};
        const TreeRemoval removal = fs.removeTreeCounted(top, &stop);
        QCOMPARE(removal.gone, gone);
        QCOMPARE(removal.removed, gone ? all : TreeCounts{});
        QCOMPARE(QFileInfo::exists(t + "/a.bin"), setup == u"top link" || setup == u"stop");
        if (setup == u"read-only" && wide)
            QCOMPARE(QDir(t + "/wide").entryList(QDir::Files), QStringList{"ro.txt"});  // the others went
        QVERIFY(QFile::exists(m_dir.path() + "/outside/keep.txt"));
    }

    // The removal's second thread queries a wide folder ahead while the removal goes in and out
    // of its sub-folders; each return hands the folder back to the thread. Run under
    // ThreadSanitizer too: every entry's state is written once, by one thread.
    void wideFoldersWithSubFolders_data()
    {
        QTest::addColumn<int>("files");  // in the top folder
        QTest::addColumn<int>("subFolders");
        QTest::addColumn<int>("filesBelow");  // in each sub-folder
        QTest::newRow("a wide folder of narrow sub-folders") << 400 << 20 << 3;
        QTest::newRow("a wide folder of wide sub-folders") << 200 << 6 << 100;
        QTest::newRow("a narrow folder of wide sub-folders") << 5 << 4 << 150;
    }
    void wideFoldersWithSubFolders()
    {
        QFETCH(int, files);
        QFETCH(int, subFolders);
        QFETCH(int, filesBelow);
        const QString t = drive() + "/Temp/t";
        auto fs = scoped();
        for (int round = 0; round < 8; ++round) {
            std::uint64_t bytes = 0;
            for (int i = 0; i < files; ++i) {
                writeBytes(t + "/f" + QString::number(i), i % 7);
                bytes += i % 7;
            }
            for (int d = 0; d < subFolders; ++d) {
                for (int i = 0; i < filesBelow; ++i) {
                    writeBytes(t + QStringLiteral("/d%1/g%2").arg(d).arg(i), 3);
                    bytes += 3;
                }
            }
            const TreeCounts tree{std::uint64_t(files + subFolders * filesBelow), std::uint64_t(subFolders), bytes};
            QCOMPARE(fs.measureTree("C:\\Temp\\t", true), tree);
            const TreeRemoval removal = fs.removeTreeCounted("C:\\Temp\\t");
            QVERIFY(removal.gone);
            QCOMPARE(removal.removed, tree);
            QVERIFY(!QFileInfo::exists(t));
        }
    }

    // Only a folder the walk is inside closes a loop. Another folder with a repeated id (a
    // freed inode number passed on) is walked, removed and counted like any other.
    void foldersWithRepeatedIds_data()
    {
        QTest::addColumn<QString>("alike");  // the folder whose id t/b/c shows
        QTest::addColumn<bool>("entered");  // whether c is walked
        QTest::newRow("a sibling's, removed before or after it") << "a" << true;
        QTest::newRow("the top folder's, which c lies in") << "" << false;
        QTest::newRow("its parent's") << "b" << false;
    }
    void foldersWithRepeatedIds()
    {
        QFETCH(QString, alike);
        QFETCH(bool, entered);
        const QString t = drive() + "/Temp/t";
        writeBytes(t + "/a/f1", 10);
        writeBytes(t + "/b/c/f2", 20);
        const QString other = alike.isEmpty() ? t : t + "/" + alike;
        const RepeatedIds fs(scoped(), {idOf(other), idOf(t + "/b/c")});
        const TreeCounts all{2, 3, 30};
        const TreeCounts beside{1, 3, 10};  // c counted as a folder, not entered
        QCOMPARE(fs.measureTree("C:\\Temp\\t", false), entered ? all : beside);
        RepeatedIds removing = fs;
        const TreeRemoval removal = removing.removeTreeCounted("C:\\Temp\\t");
        QCOMPARE(removal.gone, entered);
        QCOMPARE(removal.removed, entered ? all : TreeCounts{});
        QCOMPARE(QFileInfo::exists(t + "/b/c/f2"), !entered);
        QVERIFY(!QFileInfo::exists(t + "/a"));
    }

    void scopeStopsAtItsRoot()
    {
        // A link inside the scope that points out of it does not widen the scope.
        QTemporaryDir other;
        writeBytes(other.path() + "/precious.txt", 1);
        QVERIFY(QFile::link(other.path(), drive() + "/Temp/up"));
        auto fs = scoped();
        QCOMPARE(fs.removeFile("C:\\Temp\\up\\precious.txt").kind(), ErrorKind::AccessDenied);
        fs.removeTree("C:\\Temp\\up");
        QVERIFY(QFile::exists(other.path() + "/precious.txt"));
    }

    // The system would see only the text before a NUL: "keep.txt\0.bak" would delete
    // keep.txt, and "C:\..\0" would stand for the whole drive.
    void nulInAPathIsRefused_data()
    {
        QTest::addColumn<QByteArray>("path");  // "@" stands for a NUL byte
        QTest::newRow("first") << QByteArray("@C:\\Temp\\keep.txt");
        QTest::newRow("after the drive") << QByteArray("C:@\\Temp\\keep.txt");
        QTest::newRow("in a folder name") << QByteArray("C:\\Te@mp\\keep.txt");
        QTest::newRow("before an extension") << QByteArray("C:\\Temp\\keep.txt@.bak");
        QTest::newRow("last") << QByteArray("C:\\Temp\\keep.txt@");
        QTest::newRow("drive root") << QByteArray("C:\\..\\@");
        QTest::newRow("relative") << QByteArray("Temp@");
    }
    void nulInAPathIsRefused()
    {
        QFETCH(QByteArray, path);
        path.replace('@', '\0');
        const std::string p(path.constData(), std::size_t(path.size()));
        writeBytes(drive() + "/Temp/keep.txt", 4);
        writeBytes(drive() + "/Temp/sub/inner.txt", 4);
        writeBytes(m_dir.path() + "/marker", 1);
        auto fs = scoped();
        QCOMPARE(fs.list(p).kind(), ErrorKind::InvalidArgument);
        QCOMPARE(fs.fileSize(p).kind(), ErrorKind::InvalidArgument);
        QCOMPARE(fs.readFile(p).kind(), ErrorKind::InvalidArgument);
        QCOMPARE(fs.removeFile(p).kind(), ErrorKind::InvalidArgument);
        fs.removeTree(p);
        QVERIFY(!fs.exists(p) && !fs.isFile(p) && !fs.isDirectory(p) && !fs.isSymlink(p) && !fs.isJunction(p));
        QVERIFY(fs.toHost(p).empty());
        QVERIFY(fs.fromHost((drive() + "/Temp").toStdString() + '\0').empty());
        for (const QString& kept :
             {drive() + "/Temp/keep.txt", drive() + "/Temp/sub/inner.txt", m_dir.path() + "/marker"})
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
    }

    // Another writer inside the machine keeps exchanging a folder with a link to a folder
    // outside while a removal runs: nothing outside may go.
    void folderSwappedForALinkMidRemoval_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<int>("files");  // in the folder; from 64 on a second thread queries them
        QTest::newRow("tree removal") << true << 4;
        QTest::newRow("tree removal of a wide folder") << true << 100;
        QTest::newRow("file removal") << false << 4;
    }
    void folderSwappedForALinkMidRemoval()
    {
        QFETCH(bool, tree);
        QFETCH(int, files);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString work = drive() + "/Temp/work";
        const std::string sub = (work + "/sub").toStdString();
        const std::string link = (work + "/link").toStdString();
        QDir().mkpath(work + "/sub");
        QVERIFY(QFile::link(outside.path(), work + "/link"));
        if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0)
            QSKIP("this file system cannot exchange names");
        QStringList names;
        for (int i = 0; i < files; ++i)
            names << QStringLiteral("f%1.txt").arg(i);
        for (const QString& n : names)  // kept by every round that loses none of them
            writeBytes(outside.path() + "/" + n, 1);
        auto fs = scoped();
        int lost = 0;
        for (int round = 0; round < 300 && lost == 0; ++round) {
            QFile::remove(work + "/link");
            QFile::remove(work + "/sub");
            QDir(work).removeRecursively();
            for (const QString& n : names)
                writeBytes(work + "/sub/" + n, 1);
            QVERIFY(QFile::link(outside.path(), work + "/link"));
            std::atomic<bool> stop{false};
            std::thread swapper([&] {
                while (!stop.load())
                    ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
            });
            if (tree) {
                fs.removeTree("C:\\Temp\\work");
            } else {
                for (const QString& n : names)
                    (void)fs.removeFile("C:\\Temp\\work\\sub\\" + n.toStdString());
            }
            stop = true;
            swapper.join();
            for (const QString& n : names)
                lost += QFile::exists(outside.path() + "/" + n) ? 0 : 1;
        }
        QCOMPARE(lost, 0);
    }

    void hostModeDeletesNothing()
    {
        writeBytes(m_dir.path() + "/host/victim.txt", 10);
        writeBytes(m_dir.path() + "/host/tree/f", 10);
        const auto platform = makePlatform(BackendMode{});
        const std::string victim = platform->files->fromHost((m_dir.path() + "/host/victim.txt").toStdString());
        const std::string tree = platform->files->fromHost((m_dir.path() + "/host/tree").toStdString());
        QVERIFY(platform->files->isFile(victim));
        QCOMPARE(platform->files->removeFile(victim).kind(), ErrorKind::AccessDenied);
        platform->files->removeTree(tree);
        QVERIFY(QFile::exists(m_dir.path() + "/host/victim.txt"));
        QVERIFY(QFile::exists(m_dir.path() + "/host/tree/f"));
        QCOMPARE(platform->commands->run({"netsh", {"interface", "tcp", "show", "global"}, std::nullopt}).kind(),
                 ErrorKind::AccessDenied);
        // Its own process may be read but never changed.
        auto self = platform->processes->open(platform->processes->ownPid());
        QVERIFY(self.ok());
        QCOMPARE((*self)->setPriorityClass(priority::Idle).kind(), ErrorKind::AccessDenied);
        QVERIFY(!platform->processes->emptyWorkingSet(platform->processes->ownPid()));
    }
};

QTEST_GUILESS_MAIN(TestLinuxFiles)
#include "test_linux_files.moc"
