// The fakes other tests build on, and installing a platform for a test's lifetime.

#include "platform/testing/fake_platform_builder.h"

#include <QtTest>

using namespace zaruza::platform;
using namespace zaruza::platform::testing;
using namespace std::chrono_literals;

class TestPlatformFakes : public QObject {
    Q_OBJECT
private slots:
    void scopedPlatformPutsThePreviousBack()
    {
        FakePlatformBuilder outer, inner;
        ScopedPlatform a(outer.build());
        const auto before = current();
        QCOMPARE(before->files.get(), static_cast<FileSystem*>(outer.filesPtr().get()));
        {
            ScopedPlatform b(inner.build());
            QCOMPARE(current()->files.get(), static_cast<FileSystem*>(inner.filesPtr().get()));
        }
        QCOMPARE(current().get(), before.get());
        // Every slot is filled, so code under test never meets an empty facility.
        const auto p = outer.build();
        QVERIFY(p->processes && p->stats && p->perf && p->gpuLibrary && p->security && p->windows && p->shell
                && p->launcher && p->commands && p->registry && p->files && p->env && p->clock);
    }

    void fileTreeFollowsTheWindowsRules()
    {
        FakeFileSystem fs;
        fs.addFile("C:\\Temp\\Desktop.INI", "x");
        fs.addFileOfSize("C:\\Temp\\other.tmp", 100);
        fs.addFileOfSize("D:\\elsewhere\\big.bin", 5000);
        fs.addSymlink("C:\\Temp\\link.bin", "D:\\elsewhere\\big.bin");
        fs.addSymlink("C:\\Temp\\dangling", "D:\\nothing");
        fs.addJunction("C:\\Temp\\junction", "D:\\elsewhere");
        fs.addFileOfSize("C:\\Temp\\sub\\a", 10);
        fs.addFileOfSize("C:\\Temp\\sub\\busy", 20);
        fs.setInUse("C:\\Temp\\sub\\busy");

        auto list = fs.list("c:/temp");
        QVERIFY(list.ok());
        QCOMPARE(list->size(), std::size_t(6));
        QCOMPARE(QString::fromStdString(list->at(0).name), QString("Desktop.INI"));  // case kept, added order
        QCOMPARE(list->at(3).type, EntryType::Symlink);
        QCOMPARE(list->at(4).type, EntryType::Junction);
        QCOMPARE(fs.fileSize("C:\\Temp\\link.bin").value(), std::uint64_t(5000));
        QCOMPARE(fs.fileSize("C:\\Temp\\dangling").kind(), ErrorKind::NotFound);
        QVERIFY(fs.isDirectory("C:\\Temp\\junction") && fs.isJunction("C:\\Temp\\junction"));
        QCOMPARE(fs.list("C:\\Temp\\junction")->size(), std::size_t(1));  // listed through

        QVERIFY(fs.removeFile("C:\\Temp\\link.bin").ok());
        QVERIFY(fs.exists("D:\\elsewhere\\big.bin"));  // the link went, not its target
        fs.removeTree("C:\\Temp\\junction");  // a junction at the top is refused
        QVERIFY(fs.isJunction("C:\\Temp\\junction"));
        fs.removeTree("C:\\Temp\\sub");
        QVERIFY(fs.exists("C:\\Temp\\sub\\busy") && !fs.exists("C:\\Temp\\sub\\a"));
        fs.setReadOnly("C:\\Temp\\other.tmp");
        QCOMPARE(fs.removeFile("C:\\Temp\\other.tmp").kind(), ErrorKind::AccessDenied);
        QCOMPARE(fs.removedPaths(), (std::vector<std::string>{"C:\\Temp\\link.bin", "C:\\Temp\\sub\\a"}));
    }

    // A name no Windows path can hold (a foreign file system may have one) is never listed,
    // and a tree removal leaves it, and so its folder, alone.
    void fileTreeHandsOutOnlyPathComponents_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("plain") << QByteArray("a.tmp") << true;
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe.tmp") << true;
        QTest::newRow("backslash") << QByteArray("x\\..\\..\\Documents") << false;
        QTest::newRow("slash") << QByteArray("x/..") << false;
        QTest::newRow("dot dot") << QByteArray("..") << false;
        QTest::newRow("colon") << QByteArray("a:b") << false;
        QTest::newRow("star") << QByteArray("*.tmp") << false;
    }
    void fileTreeHandsOutOnlyPathComponents()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, listed);
        FakeFileSystem fs;
        fs.addFileOfSize("C:\\Temp\\plain", 1);
        fs.addForeignName("C:\\Temp", name.toStdString(), EntryType::File, 5);
        fs.addForeignName("C:\\Temp\\sub", name.toStdString(), EntryType::Directory);
        std::vector<std::string> names;
        const auto listing = fs.list("C:\\Temp");
        QVERIFY(listing.ok());
        for (const DirEntry& e : *listing)
            names.push_back(e.name);
        std::vector<std::string> expected{"plain", "sub"};
        if (listed)
            expected.insert(expected.begin() + 1, name.toStdString());
        QCOMPARE(names, expected);
        fs.removeTree("C:\\Temp\\sub");
        QCOMPARE(fs.isDirectory("C:\\Temp\\sub"), !listed);
    }

    // The default measure over listings counts a folder reached by a second name as a folder
    // but enters it only once, so its contents count once and a chain of such folders ends.
    // The file system stops the walk after many listings, so a walk that would not end fails.
    void measureEntersEachFolderOnce_data()
    {
        QTest::addColumn<int>("depth");  // folders in the chain, each holding a one-byte file
        QTest::addColumn<bool>("inside");  // each alias lies in its folder, else beside it
        QTest::newRow("an alias beside its folder") << 1 << false;
        QTest::newRow("an alias inside its folder") << 1 << true;
        QTest::newRow("a chain of 20 folders, an alias beside each") << 20 << false;
        QTest::newRow("a chain of 20 folders, an alias inside each") << 20 << true;
    }
    void measureEntersEachFolderOnce()
    {
        QFETCH(int, depth);
        QFETCH(bool, inside);
        struct CountedLists : FakeFileSystem {
            mutable int lists = 0;
            mutable std::atomic<bool> stop{false};
            Result<std::vector<DirEntry>> list(const std::string& dir) const override
            {
                if (++lists >= 10000)
                    stop = true;
                return FakeFileSystem::list(dir);
            }
        } fs;
        std::string folder = "C:\\T";
        for (int i = 1; i <= depth; ++i) {
            const std::string parent = folder;
            folder += "\\d" + std::to_string(i);
            fs.addFileOfSize(folder + "\\f", 1);
            fs.addFolderAlias((inside ? folder : parent) + "\\alias", folder);
        }
        const auto n = std::uint64_t(depth);
        QCOMPARE(fs.measureTree("C:\\T", true, &fs.stop), (TreeCounts{n, 2 * n, n}));
        QCOMPARE(fs.lists, depth + 1);  // the top and each folder of the chain
    }

    void processTableScripts()
    {
        FakeProcessTable table;
        ProcessInfo app;
        app.pid = 40;
        app.name = "Spotify.exe";
        table.add(app);
        FakeProcess stubborn;
        stubborn.info.pid = 41;
        stubborn.ignoresTerminate = true;
        table.add(stubborn);
        FakeProcess guarded;
        guarded.info.pid = 42;
        guarded.denyAccess = true;
        table.add(guarded);

        auto snap = table.snapshot(FieldName | FieldExe);
        QVERIFY(snap.ok());
        QCOMPARE(snap->size(), std::size_t(3));
        QVERIFY(snap->at(0).name && !snap->at(0).exe);  // absent stays absent
        QVERIFY(!snap->at(1).name);

        auto h = table.open(40);
        QVERIFY(h.ok());
        QVERIFY((*h)->terminate().ok());
        QCOMPARE((*h)->wait(2500ms).value(), WaitOutcome::Exited);
        QCOMPARE(table.open(40).kind(), ErrorKind::NotFound);

        auto s = table.open(41);
        QVERIFY((*s)->terminate().ok());
        QCOMPARE((*s)->wait(2500ms).value(), WaitOutcome::TimedOut);
        QVERIFY((*s)->kill().ok());
        QCOMPARE((*s)->wait(1500ms).value(), WaitOutcome::Exited);
        QCOMPARE(table.open(42).kind(), ErrorKind::AccessDenied);

        // A handle stays with the process it was opened on, not a later one with its pid.
        table.add(app);
        auto first = table.open(40);
        table.add(app);  // pid reused
        QCOMPARE((*first)->terminate().kind(), ErrorKind::NotFound);
        QVERIFY(table.isAlive(40));

        table.failNextSnapshot(Error::osError("enumeration failed"));
        QVERIFY(!table.snapshot(FieldName).ok());
        QVERIFY(table.snapshot(FieldName).ok());
        const auto calls = table.calls();
        QVERIFY(std::find(calls.begin(), calls.end(), "wait 41 1500") != calls.end());
    }

    void commandsByLongestPrefix()
    {
        FakeCommandRunner r;
        r.on({"netsh"}, FakeCommandRunner::output("", "", 1));
        r.on({"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::output("listing"));
        r.on({"powercfg"}, Error::timedOut("hung"));
        QCOMPARE(QString::fromStdString(r.run({"netsh", {"interface", "tcp", "show", "global"}, 20000ms})->out),
                 QString("listing"));
        QCOMPARE(r.run({"netsh", {"interface", "tcp", "set", "global"}, 20000ms})->exitCode, 1u);
        QCOMPARE(r.run({"powercfg", {"/getactivescheme"}, 20000ms}).kind(), ErrorKind::TimedOut);
        QCOMPARE(r.run({"explorer.exe", {}, std::nullopt}).kind(), ErrorKind::NotFound);
        QCOMPARE(r.lastArgs(), (std::vector<std::string>{"explorer.exe"}));
        QCOMPARE(r.calls().size(), std::size_t(4));
    }

    void environmentIgnoresCase()
    {
        FakeEnvironment env;
        env.set("LOCALAPPDATA", "C:\\Users\\t\\AppData\\Local");
        QCOMPARE(QString::fromStdString(env.get("LocalAppData").value_or("")), QString("C:\\Users\\t\\AppData\\Local"));
        env.unset("localappdata");
        QVERIFY(!env.get("LOCALAPPDATA"));
    }
};

QTEST_GUILESS_MAIN(TestPlatformFakes)
#include "test_platform_fakes.moc"
