// The executable choice, the uninstall-entry reader and the registry value reader, on fakes.

#include "gaming/game_library_scanner.h"

#include "platform/testing/fake_platform_builder.h"

#include <QtTest>

#include <optional>
#include <stdexcept>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

// Typed as 64 bits so that products stay exact: the 4096 MiB row needs 4294967296, one more than
// 32 bits can hold.
constexpr std::uint64_t MiB = 1024 * 1024;

// "rel\path.exe=MiB" adds a file of that many mebibytes below the root ("=+N" adds N bytes
// more); "rel\folder\" adds a folder; "rel\link->target" adds a link to a folder and
// "rel\junction=>target" a junction.
void seedTree(FakeFileSystem& fs, const std::string& root, const QStringList& items)
{
    // Added on its own so that the root exists even when the list is empty.
    fs.addDirectory(root);
    for (const QString& item : items) {
        const std::string text = item.toStdString();
        const auto arrow = text.find("->");
        const auto junction = text.find("=>");
        // Junctions have to be recognised before plain files, because "=>" also contains the "="
        // that introduces a size. Otherwise "linked=>C:\\..." would be split at "=" and
        // std::stoull would throw on the rest.
        if (junction != std::string::npos) {
            fs.addJunction(root + "\\" + text.substr(0, junction), text.substr(junction + 2));
        } else if (arrow != std::string::npos) {
            // The two characters of the arrow are skipped, so "linked->C:\\Games\\X\\Other" gives
            // the link name "linked" and the target "C:\\Games\\X\\Other".
            fs.addSymlink(root + "\\" + text.substr(0, arrow), text.substr(arrow + 2));
        } else if (text.back() == '\\') {
            // The trailing backslash only marks the item as a folder and is cut off. Items must
            // not be empty, since back() needs a character to look at.
            fs.addDirectory(root + "\\" + text.substr(0, text.size() - 1));
        } else {
            const auto eq = text.find('=');
            // Without "=" the position is npos, so the whole text becomes the name and the size
            // stays 0.
            const std::string name = text.substr(0, eq);
            std::uint64_t size = 0;
            if (eq != std::string::npos) {
                const std::string spec = text.substr(eq + 1);
                const auto plus = spec.find('+');
                // "a.exe=5+10" gives 5 * 1048576 + 10 = 5242890 bytes. With no "+", substr runs to
                // the end and nothing is added.
                size = std::stoull(spec.substr(0, plus)) * MiB
                    + (plus == std::string::npos ? 0 : std::stoull(spec.substr(plus + 1)));
            }
            fs.addFileOfSize(root + "\\" + name, size);
        }
    }
}

// Answers every size question with `size` while it is set: a file that grows or shrinks
// between the size check and the read.
class ResizingFiles : public FakeFileSystem {
public:
    // While empty, questions go to the base class. Once set, the answer is the same for every
    // path, programs included, but what a read returns is untouched.
    std::optional<std::uint64_t> size;
    Result<std::uint64_t> fileSize(const std::string& path) const override
    {
        return size ? Result<std::uint64_t>(*size) : FakeFileSystem::fileSize(path);
    }
};

// Uninstall entries that cannot be listed for a reason no one foresaw.
class ThrowingRegistry : public FakeRegistry {
public:
    // Throws where a registry call would normally return an error result, so it exercises the
    // scan's handling of exceptions rather than of denied keys.
    Result<std::vector<std::string>> subkeys(Hive, const std::string&) const override
    {
        throw std::runtime_error("registry hive unreadable");
    }
};

}  // namespace

class TestGameLibraryScanner : public QObject {
    Q_OBJECT

private slots:
    // Each row seeds one tree and asks for one folder. Rows that expect a choice are built so that
    // the rule in their name decides it; sizes are in mebibytes.
    void bestExecutable_data()
    {
        QTest::addColumn<QString>("root");  // where the items are seeded
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("folder");  // what is asked for
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<QString>("expected");  // below root, or "" for none

        const QString g = "C:\\Games\\X";
        QTest::newRow("empty folder") << g << QStringList{"game.exe=5"} << "" << QStringList{} << "";
        QTest::newRow("missing folder") << g << QStringList{"game.exe=5"} << "C:\\Games\\Y" << QStringList{} << "";
        QTest::newRow("a file, not a folder")
            << g << QStringList{"game.exe=5"} << g + "\\game.exe" << QStringList{} << "";
        // Large sizes do not rescue these names. With nothing else in the folder the answer is
        // empty, not the least bad candidate.
        QTest::newRow("only auxiliary programs")
            << g << QStringList{"setup.exe=50", "UnityCrashHandler64.exe=2", "unins000.exe=1", "GameServer.exe=90"} << g
            << QStringList{} << "";
        // The 100 MiB program would win on size if its folder were searched. The capital extension
        // shows that ".exe" is matched without regard to case.
        QTest::newRow("capital extension; redist folder never entered")
            << g << QStringList{"Game.EXE=1", "_CommonRedist\\vc\\big.exe=100"} << g << QStringList{} << "Game.EXE";
        // Paired with the next row to pin the depth limit from both sides: a\\b\\c\\d is the
        // deepest folder still searched.
        QTest::newRow("four levels down is seen")
            << g << QStringList{"a\\b\\c\\d\\deep.exe=1"} << g << QStringList{} << "a\\b\\c\\d\\deep.exe";
        QTest::newRow("five levels down is not")
            << g << QStringList{"a\\b\\c\\d\\e\\deep.exe=1"} << g << QStringList{} << "";
        // An excluded folder name counts even above the folder asked for, so the whole tree gives
        // nothing although game.exe lies directly in it.
        QTest::newRow("root below an excluded folder") << "C:\\Games\\REDIST\\MyGame" << QStringList{"game.exe=9"}
                                                       << "C:\\Games\\REDIST\\MyGame" << QStringList{} << "";
        QTest::newRow("dot folders are not entered")
            << g << QStringList{".egstore\\game.exe=9"} << g << QStringList{} << "";
        // If the link were followed, linked\\huge.exe would tie with Other\\huge.exe in size, and
        // the greater path would win, as "l" sorts above "O". The expected path therefore shows
        // that the link was left alone.
        QTest::newRow("links to folders are not entered")
            << g << QStringList{"game.exe=1", "Other\\huge.exe=150", "linked->C:\\Games\\X\\Other"} << "C:\\Games\\X"
            << QStringList{} << "Other\\huge.exe";
        QTest::newRow("junctions are not entered")
            << g << QStringList{"game.exe=1", "Other\\huge.exe=150", "linked=>C:\\Games\\X\\Other"} << "C:\\Games\\X"
            << QStringList{} << "Other\\huge.exe";
        // The hint matches the link's name on purpose, so the name alone would favour it; what
        // counts is that it leads to a folder.
        QTest::newRow("a link to a folder is no program, whatever its name")
            << g << QStringList{"game.exe=1", "Other\\", "linked.exe->C:\\Games\\X\\Other"} << g
            << QStringList{"Linked"} << "game.exe";
        QTest::newRow("name match outweighs size") << g << QStringList{"eldenring.exe=90", "start_protected_game.exe=1"}
                                                   << g << QStringList{"Elden Ring"} << "eldenring.exe";
        // Normalised, the hint becomes "thewitcher3wildhunt", which contains "witcher3". That
        // match outweighs a lead of 149 MiB.
        QTest::newRow("stem inside the hint") << g << QStringList{"witcher3.exe=1", "other.exe=150"} << g
                                              << QStringList{"The Witcher 3: Wild Hunt"} << "witcher3.exe";
        // The title and the install folder are often the same text, so the hint is given twice.
        // The underscore in the file name does not stop it from matching.
        QTest::newRow("unity data folder and launcher penalty")
            << g << QStringList{"hollow_knight.exe=30", "hollow_knight_Data\\", "Launcher.exe=6"} << g
            << QStringList{"Hollow Knight", "Hollow Knight"} << "hollow_knight.exe";
        // No hints are given, so the folder small_Data beside small.exe is what beats the other
        // file's 149 MiB lead.
        QTest::newRow("data folder beats a larger file")
            << g << QStringList{"small.exe=1", "small_Data\\", "big.exe=150"} << g << QStringList{} << "small.exe";
        QTest::newRow("plug-in paths lose") << g << QStringList{"game.exe=1", "game_Data\\Plugins\\x64\\helper.exe=170"}
                                            << g << QStringList{} << "game.exe";
        // The sizes differ by 10 bytes, too little to change the score, so the exact size decides.
        // By path alone b.exe would win.
        QTest::newRow("equal score: the larger file")
            << g << QStringList{"a.exe=5+10", "b.exe=5"} << g << QStringList{} << "a.exe";
        // Paths are compared by character code: "a" is 97 and "B" is 66, so a.exe is the greater.
        QTest::newRow("equal score and size: the greater path, small letters above capitals")
            << g << QStringList{"B.exe=5", "a.exe=5"} << g << QStringList{} << "a.exe";
        // With its size capped at 180, huge.exe leads mid.exe by only 2, and lying one folder down
        // costs it more than that. Uncapped, 4096 would win easily.
        QTest::newRow("size counts at most 180")
            << g << QStringList{"sub\\huge.exe=4096", "mid.exe=178"} << g << QStringList{} << "mid.exe";
        // Both candidates share the path above the root, so a word in it cannot favour one of them
        // and size decides.
        QTest::newRow("a launcher folder above the root changes no choice")
            << "C:\\Launcher Games\\X" << QStringList{"a.exe=2", "b.exe=9"} << "C:\\Launcher Games\\X" << QStringList{}
            << "b.exe";
        // The stem has no ASCII letters or digits and normalises to nothing. It must still count
        // as a name match and beat a file ten times as large.
        QTest::newRow("no ASCII in the stem matches the longest hint")
            << g << QStringList{QString::fromUtf8("ゲーム.exe=1"), "other.exe=10"} << g << QStringList{"", "Foo", "!!"}
            << QString::fromUtf8("ゲーム.exe");
        QTest::newRow("variables are expanded") << "C:\\Program Files\\Game" << QStringList{"game.exe=1"}
                                                << "%ProgramFiles%\\Game" << QStringList{} << "game.exe";
        // The text stays as "%NOPE%\\X", which is not a full path to any folder, so nothing is
        // found.
        QTest::newRow("a variable that is not set stays")
            << g << QStringList{"game.exe=1"} << "%NOPE%\\X" << QStringList{} << "";
        // "Y" does not exist, so the ".." has to be resolved in the text itself, before the file
        // system is asked.
        QTest::newRow("forward slashes and dots")
            << g << QStringList{"game.exe=1"} << "C:/Games/./Y/../X/" << QStringList{} << "game.exe";
        // The program lies where "Games" would lead from C:\\Users\\tester, and the row still
        // expects no answer.
        QTest::newRow("a relative folder is not searched")
            << "C:\\Users\\tester\\Games" << QStringList{"game.exe=1"} << "Games" << QStringList{} << "";
        QTest::newRow("a drive root is not searched")
            << "C:\\" << QStringList{"game.exe=1"} << "C:\\" << QStringList{} << "";
    }

    void bestExecutable()
    {
        QFETCH(QString, root);
        QFETCH(QStringList, items);
        QFETCH(QString, folder);
        QFETCH(QStringList, hints);
        QFETCH(QString, expected);

        FakePlatformBuilder b;
        b.env().set("ProgramFiles", "C:\\Program Files");
        seedTree(b.files(), root.toStdString(), items);
        // Installed after the tree is seeded and before the scanner runs, and kept until the test
        // function ends.
        ScopedPlatform scope(b.build());

        std::vector<std::string> h;
        for (const auto& hint : hints)
            h.push_back(hint.toStdString());
        const std::string got = GameLibraryScanner::_best_exe(folder.toStdString(), h);
        // An empty expectation stays empty instead of becoming the bare root path, since the
        // scanner returns an empty string when it finds nothing.
        const std::string want =
            expected.isEmpty() ? std::string() : root.toStdString() + "\\" + expected.toStdString();
        QCOMPARE(QString::fromStdString(got), QString::fromStdString(want));
    }

    // The folder holds a valid program, so the empty answer can only come from the cancel
    // callback.
    void bestExecutableStopsWhenCancelled()
    {
        FakePlatformBuilder b;
        seedTree(b.files(), "C:\\Games\\X", {"game.exe=1"});
        ScopedPlatform scope(b.build());
        QCOMPARE(GameLibraryScanner::_best_exe("C:\\Games\\X", {}, [] { return true; }), std::string());
    }

    // One Steam library with two installed folders; the manifest of the row is its only one.
    void steamGames_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        // Padding is appended as line feeds, which mean nothing to the manifest format, so it
        // changes the size of the file and not its content.
        QTest::addColumn<int>("padTo");  // bytes the manifest is padded to with blanks; 0 leaves it
        QTest::addColumn<qint64>("sizeSays");  // what the size check is told; -1 for the file's own
        QTest::addColumn<QString>("expected");  // "name | exe | launch", or "" for no entry

        const auto acf = [](const QByteArray& pairs) { return "\"AppState\"\n{\n" + pairs + "}\n"; };
        const QByteArray game = acf("\t\"appid\"\t\t\"7\"\n\t\"name\"\t\t\"Game\"\n\t\"installdir\"\t\t\"Game\"\n");
        const QString found = "Game | C:\\Program Files (x86)\\Steam\\steamapps\\common\\Game\\game.exe | ";
        // Cast to int because the padTo column is declared int, and QtTest checks the type of each
        // value streamed into a row.
        const int limit = int(GameLibraryScanner::MAX_FILE_BYTES);
        // -1LL rather than -1, because the sizeSays column is a qint64 and a plain int would not
        // match it.
        QTest::newRow("a whole manifest") << game << 0 << -1LL << found + "steam://rungameid/7";
        QTest::newRow("an app id that is no number is not launched by id")
            << acf("\t\"appid\"\t\t\"7 -dev\"\n\t\"name\"\t\t\"Game\"\n\t\"installdir\"\t\t\"Game\"\n") << 0 << -1LL
            << found;
        // A folder is never guessed: the whole "common" folder is no game's.
        QTest::newRow("no install folder") << acf("\t\"appid\"\t\t\"7\"\n\t\"name\"\t\t\"Game\"\n") << 0 << -1LL << "";
        QTest::newRow("an empty install folder")
            << acf("\t\"appid\"\t\t\"7\"\n\t\"name\"\t\t\"Game\"\n\t\"installdir\"\t\t\"\"\n") << 0 << -1LL << "";
        // The folder name is not used as a title, even though Game exists and holds a program.
        QTest::newRow("no name") << acf("\t\"appid\"\t\t\"7\"\n\t\"installdir\"\t\t\"Game\"\n") << 0 << -1LL << "";
        // This row and the next fix the boundary: a file of exactly MAX_FILE_BYTES is read, and
        // one byte more is refused.
        QTest::newRow("at the size limit") << game << limit << -1LL << found + "steam://rungameid/7";
        QTest::newRow("over the size limit") << game << limit + 1 << -1LL << "";
        // The size check alone keeps a large file from being read whole.
        QTest::newRow("a size over the limit is not read") << game << 0 << qint64(limit) + 1 << "";
        // The size check is told 100 bytes while the file holds one more than the limit, so the
        // length has to be checked again on what was actually read.
        QTest::newRow("read past the limit after a size within it") << game << limit + 1 << 100LL << "";
        // common\\Other exists and holds other.exe, so simply joining the two paths would produce
        // an entry.
        QTest::newRow("a rooted install folder")
            << acf("\t\"appid\"\t\t\"7\"\n\t\"name\"\t\t\"Game\"\n\t\"installdir\"\t\t\"\\Other\"\n") << 0 << -1LL
            << "";
    }

    void steamGames()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(int, padTo);
        QFETCH(qint64, sizeSays);
        QFETCH(QString, expected);

        FakePlatformBuilder b;
        b.env().set("ProgramFiles(x86)", "C:\\Program Files (x86)");
        auto files = std::make_shared<ResizingFiles>();
        const std::string steamapps = "C:\\Program Files (x86)\\Steam\\steamapps";
        // Two folders are installed but the manifest names at most one, so a scan that took
        // folders without a manifest would show Other as well.
        seedTree(*files, steamapps + "\\common", {"Game\\game.exe=1", "Other\\other.exe=9"});
        std::string text = manifest.toStdString();
        if (padTo > 0)
            text.resize(std::size_t(padTo), '\n');
        files->addFile(steamapps + "\\appmanifest_7.acf", text);
        // Set after the files are in place; a negative value leaves the override empty, so the
        // real size is reported.
        if (sizeSays >= 0)
            files->size = std::uint64_t(sizeSays);
        // The mutable build lets the file system be swapped before the platform is installed. The
        // scan then reads the tree seeded above, not the builder's own files.
        const auto platform = b.buildMutable();
        platform->files = files;
        ScopedPlatform scope(platform);

        QStringList got;
        for (const auto& g : GameLibraryScanner::_steam_games())
            got << g.name + " | " + g.exe + " | " + g.launch;
        // With no games the joined text is empty, which matches the rows that expect no entry.
        QCOMPARE(got.join('\n'), expected);
    }

    // A Steam folder from the registry is read only when it names one folder on its own:
    // neither a relative one, which depends on the current folder, nor a whole drive.
    void steamRoots_data()
    {
        QTest::addColumn<QString>("steamPath");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a whole folder") << "C:\\Users\\tester\\Steam" << QStringList{"Listed"};
        QTest::newRow("a relative folder") << "Steam" << QStringList{};
        QTest::newRow("a drive root") << "C:\\" << QStringList{};
    }

    void steamRoots()
    {
        QFETCH(QString, steamPath);
        FakePlatformBuilder b;
        // Environment and file system are given the same current folder, so the relative "Steam"
        // would lead to the very folder that the first row names in full.
        b.env().setCurrentDirectory("C:\\Users\\tester");
        b.files().setCurrentDirectory("C:\\Users\\tester");
        b.registry().seed(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath",
                          RegValue::string(steamPath.toStdString()));
        // Puts one complete game into a library: a manifest and the program it points to. The
        // install folder is "G" for both games, so the title alone tells which library was read.
        const auto game = [&](const std::string& library, const std::string& name) {
            b.files().addFile(library + "\\steamapps\\appmanifest_1.acf",
                              "\"AppState\"\n{\n\t\"name\"\t\t\"" + name + "\"\n\t\"installdir\"\t\t\"G\"\n}\n");
            b.files().addFileOfSize(library + "\\steamapps\\common\\G\\g.exe", MiB);
        };
        // The Steam folder itself holds no game, only a list that points to D:\\Lib. "Listed"
        // therefore appears only if this folder was accepted as a root and its list was followed.
        b.files().addFile("C:\\Users\\tester\\Steam\\steamapps\\libraryfolders.vdf",
                          "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Lib\"\n\t}\n}\n");
        game("D:\\Lib", "Listed");
        // Bait for the drive root row: the files go to C:\\steamapps, where a scan that accepted
        // "C:\\" would find them.
        game("C:", "Drive");
        ScopedPlatform scope(b.build());

        QStringList names;
        for (const auto& g : GameLibraryScanner::_steam_games())
            names << g.name;
        // QTEST compares with the column of the current row directly, so "names" needs no QFETCH;
        // the types have to match exactly.
        QTEST(names, "names");
    }

    // A source that fails is left out whole; the others still count.
    void failedSourceLeftOut()
    {
        FakePlatformBuilder b;
        b.env().set("ProgramData", "C:\\ProgramData");
        seedTree(b.files(), "C:\\Games\\Sky", {"sky.exe=5"});
        b.files().addFile("C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests\\M.item",
                          R"({"DisplayName": "Sky", "InstallLocation": "C:\\Games\\Sky"})");
        const auto platform = b.buildMutable();
        // Replaces the whole registry, but only the listing of subkeys throws; reading single
        // values works as in the base class.
        platform->registry = std::make_shared<ThrowingRegistry>();
        ScopedPlatform scope(platform);

        GameList games;
        // An exception that gets out of discover() is turned into a normal failure that shows its
        // text.
        try {
            games = GameLibraryScanner::discover();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(games, (GameList{{"Sky", "C:\\Games\\Sky\\sky.exe", "Epic", ""}}));
    }

    // One Epic manifest over a folder that holds the game's largest program and a small one.
    void epicGames_data()
    {
        QTest::addColumn<QByteArray>("members");  // the manifest's members past the title
        QTest::addColumn<QString>("expected");  // the entry's executable below C:\Games, or "" for none

        // A raw string, so the doubled backslashes are JSON escapes and stand for C:\\Games\\Sky.
        // The rows append further members to it.
        const QByteArray install = R"("InstallLocation": "C:\\Games\\Sky")";
        // start.exe is 1 MiB against 50 for sky.exe, so it is chosen because the manifest names
        // it. The forward slash comes back as a backslash.
        QTest::newRow("the launch executable") << install + R"(, "LaunchExecutable": "bin/start.exe")"
                                               << "Sky\\bin\\start.exe";
        // start.bat does exist in the seeded folder, so it is passed over for its extension, and
        // the folder search then finds sky.exe.
        QTest::newRow("a launch file that is no program") << install + R"(, "LaunchExecutable": "bin\\start.bat")"
                                                          << "Sky\\sky.exe";
        QTest::newRow("a launch executable that is gone") << install + R"(, "LaunchExecutable": "bin\\gone.exe")"
                                                          << "Sky\\sky.exe";
        // Relative, the folder would depend on the current folder.
        QTest::newRow("a relative install folder")
            << QByteArray(R"("InstallLocation": "Games\\Sky", "LaunchExecutable": "bin\\start.exe")") << "";
        // The manifest's own AppName is "SkyMusic". A different main game marks it as an add-on,
        // so it gets no entry although its launch executable exists.
        QTest::newRow("an add-on") << install + R"(, "LaunchExecutable": "bin\\start.exe", "MainGameAppName": "Sky")"
                                   << "";
        QTest::newRow("an add-on of itself is the game")
            << install + R"(, "LaunchExecutable": "bin\\start.exe", "MainGameAppName": "SkyMusic")"
            << "Sky\\bin\\start.exe";
    }

    void epicGames()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, expected);

        FakePlatformBuilder b;
        b.env().set("ProgramData", "C:\\ProgramData");
        b.env().setCurrentDirectory("C:\\");
        b.files().setCurrentDirectory("C:\\");
        seedTree(b.files(), "C:\\Games\\Sky", {"sky.exe=50", "bin\\start.exe=1", "bin\\start.bat=1"});
        // The fixed members end in a comma, so a row must supply at least one more member for the
        // text to be valid JSON.
        b.files().addFile("C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests\\M.item",
                          (R"({"DisplayName": "Sky Music", "AppName": "SkyMusic", )" + members + "}").toStdString());
        ScopedPlatform scope(b.build());

        QStringList got;
        for (const auto& g : GameLibraryScanner::_epic_games())
            got << g.exe;
        QCOMPARE(got, expected.isEmpty() ? QStringList{} : QStringList{"C:\\Games\\" + expected});
    }

    // All rows share one seeded folder with one program, so the outcome depends on title,
    // publisher and install value. An empty name means that no entry is expected.
    void registeredGames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("install");  // "" leaves the value out
        QTest::addColumn<QString>("name");  // expected entry name, "" for none
        QTest::addColumn<QString>("provider");

        const QString d = "C:\\Games\\Title";
        QTest::newRow("the EA client") << "EA app"
                                       << "Electronic Arts" << d << ""
                                       << "";
        // The title is compared after trimming and without regard to case, or this spelling of the
        // client would be listed as a game.
        QTest::newRow("the EA client, odd case and blanks") << "  ea APP "
                                                            << "Electronic Arts" << d << ""
                                                            << "";
        QTest::newRow("an EA game") << "Battle Arena"
                                    << "Electronic Arts" << d << "Battle Arena"
                                    << "EA";
        QTest::newRow("Blizzard") << "Star Game"
                                  << "Blizzard Entertainment" << d << "Star Game"
                                  << "Battle.net";
        QTest::newRow("Activision") << "Duty"
                                    << "Activision Publishing" << d << "Duty"
                                    << "Battle.net";
        QTest::newRow("Riot") << "League"
                              << "Riot Games, Inc" << d << "League"
                              << "Riot";
        // The publisher has to contain more than "Riot": compare the row above, where "Riot Games,
        // Inc" is accepted.
        QTest::newRow("Riot without games") << "League"
                                            << "Riot" << d << ""
                                            << "";
        QTest::newRow("GOG") << "Old Kingdoms"
                             << "GOG.com" << d << "Old Kingdoms"
                             << "GOG";
        // "Hoggogames" contains "gog" from its fourth letter, so publishers are matched by
        // fragment and not by whole word.
        QTest::newRow("a fragment inside a word") << "Hog"
                                                  << "Hoggogames Ltd" << d << "Hog"
                                                  << "GOG";
        // A publisher can be admitted without having a provider name of its own; the entry then
        // carries "Windows", the label that gives way when sources are merged.
        QTest::newRow("Bethesda has no label") << "Scrolls"
                                               << "Bethesda Softworks" << d << "Scrolls"
                                               << "Windows";
        QTest::newRow("CD Projekt has no label") << "Witcher"
                                                 << "CD PROJEKT RED" << d << "Witcher"
                                                 << "Windows";
        // Here the publisher itself is not accepted, so there is no entry at all, not even one
        // labelled "Windows".
        QTest::newRow("Valve is not admitted") << "Portal"
                                               << "Valve" << d << ""
                                               << "";
        QTest::newRow("title trimmed") << "  Spaced Out  "
                                       << "Ubisoft" << d << "Spaced Out"
                                       << "Ubisoft";
        QTest::newRow("no install folder") << "Lost"
                                           << "Ubisoft"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("install folder gone") << "Lost"
                                             << "Ubisoft"
                                             << "C:\\Games\\Gone"
                                             << ""
                                             << "";
        // The quotes are taken as part of the path, so the folder is not found even though it
        // exists without them.
        QTest::newRow("quoted install folder") << "Lost"
                                               << "Ubisoft"
                                               << "\"" + d + "\""
                                               << ""
                                               << "";
        QTest::newRow("trailing backslash") << "Trail"
                                            << "Ubisoft" << d + "\\"
                                            << "Trail"
                                            << "Ubisoft";
    }

    void registeredGames()
    {
        QFETCH(QString, title);
        QFETCH(QString, publisher);
        QFETCH(QString, install);
        QFETCH(QString, name);
        QFETCH(QString, provider);

        FakePlatformBuilder b;
        seedTree(b.files(), "C:\\Games\\Title", {"title.exe=3"});
        const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A1}";
        b.registry().seed(Hive::LocalMachine, key, "DisplayName", RegValue::string(title.toStdString()));
        b.registry().seed(Hive::LocalMachine, key, "Publisher", RegValue::string(publisher.toStdString()));
        // An empty column leaves the value out altogether, so the row tests a missing value and
        // not an empty one.
        if (!install.isEmpty())
            b.registry().seed(Hive::LocalMachine, key, "InstallLocation", RegValue::string(install.toStdString()));
        ScopedPlatform scope(b.build());

        const GameList games = GameLibraryScanner::_registered_games();
        if (name.isEmpty()) {
            QVERIFY(games.isEmpty());
            return;
        }
        // Checked before the first element is read, because QCOMPARE leaves the function on a
        // mismatch.
        QCOMPARE(games.size(), 1);
        QCOMPARE(games[0], (GameEntry{name, "C:\\Games\\Title\\title.exe", provider, ""}));
    }

    // Locations in order, subkeys in enumeration order; a denied subkey or location is
    // passed over alone; the same game under both hives is listed by both.
    void registeredGamesAcrossLocations()
    {
        FakePlatformBuilder b;
        seedTree(b.files(), "C:\\Games\\A", {"a.exe=1"});
        seedTree(b.files(), "C:\\Games\\B", {"b.exe=1"});
        auto add = [&](Hive hive, const std::string& location, const std::string& sub, const std::string& title,
                       const std::string& folder) {
            const std::string key = location + "\\" + sub;
            b.registry().seed(hive, key, "DisplayName", RegValue::string(title));
            b.registry().seed(hive, key, "Publisher", RegValue::string("Ubisoft Entertainment"));
            b.registry().seed(hive, key, "InstallLocation", RegValue::string(folder));
        };
        const std::string u64 = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
        const std::string u32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
        add(Hive::CurrentUser, u64, "K1", "User Copy", "C:\\Games\\A");
        add(Hive::LocalMachine, u32, "K2", "Bee", "C:\\Games\\B");
        // Seeded after the entries that are expected behind it, so the order in the result comes
        // from the scan and not from the order of seeding.
        add(Hive::LocalMachine, u64, "Z9", "Machine Copy", "C:\\Games\\A");
        add(Hive::LocalMachine, u64, "M5", "Hidden", "C:\\Games\\B");
        // "Hidden" points to a folder with a valid program, so its absence comes from the denied
        // key alone.
        b.registry().denyAccess(Hive::LocalMachine, u64 + "\\M5");
        add(Hive::LocalMachine, u64, "A0", "First", "C:\\Games\\B");
        ScopedPlatform scope(b.build());

        QStringList names;
        for (const auto& g : GameLibraryScanner::_registered_games())
            names << g.name;
        // First the machine's 64-bit list, with A0 before Z9 although it was added later, then its
        // 32-bit list, then the user's. "Machine Copy" and "User Copy" share one executable, as
        // merging is not done at this level.
        QCOMPARE(names, (QStringList{"First", "Machine Copy", "Bee", "User Copy"}));

        // The builder's registry is still the one the installed platform uses, so the denial
        // affects the next call. Only the machine's key is closed; the same path under the user's
        // hive stays readable.
        b.registry().denyAccess(Hive::LocalMachine, u64);
        names.clear();
        for (const auto& g : GameLibraryScanner::_registered_games())
            names << g.name;
        QCOMPARE(names, (QStringList{"Bee", "User Copy"}));
    }

    void registryValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("string") << "Software\\Valve\\Steam"
                                << "SteamPath"
                                << "c:/steam";
        QTest::newRow("name in other case") << "software\\valve\\steam"
                                            << "steampath"
                                            << "c:/steam";
        // The variable is returned unexpanded, so a caller that needs a real path has to expand
        // it.
        QTest::newRow("expandable string kept as stored") << "Software\\Valve\\Steam"
                                                          << "Home"
                                                          << "%USERPROFILE%";
        // The largest 32-bit value, which would read as -1 if it were treated as signed.
        QTest::newRow("number in decimal") << "Software\\Valve\\Steam"
                                           << "Version"
                                           << "4294967295";
        QTest::newRow("missing value") << "Software\\Valve\\Steam"
                                       << "Nope"
                                       << "";
        QTest::newRow("missing key") << "Software\\Valve\\Nope"
                                     << "SteamPath"
                                     << "";
        // A denied key gives the same empty text as a missing one, so callers cannot tell the two
        // apart from the result.
        QTest::newRow("denied key") << "Software\\Locked"
                                    << "Secret"
                                    << "";
    }

    void registryValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        FakePlatformBuilder b;
        b.registry().seed(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath", RegValue::string("c:/steam"));
        b.registry().seed(Hive::CurrentUser, "Software\\Valve\\Steam", "Home", RegValue::expandString("%USERPROFILE%"));
        b.registry().seed(Hive::CurrentUser, "Software\\Valve\\Steam", "Version", RegValue::dword(4294967295u));
        b.registry().seed(Hive::CurrentUser, "Software\\Locked", "Secret", RegValue::string("x"));
        // Denied after the value is stored, so "Secret" really exists and the empty answer comes
        // from the access rule.
        b.registry().denyAccess(Hive::CurrentUser, "Software\\Locked");
        ScopedPlatform scope(b.build());
        QCOMPARE(QString::fromStdString(
                     GameLibraryScanner::_reg_value(Hive::CurrentUser, key.toStdString(), name.toStdString())),
                 expected);
    }

    // Two reductions of the same text: normalising leaves small ASCII letters and digits and is
    // meant for loose matching, while folding keeps blanks, marks and accents and suits sorting.
    void normalisedAndFoldedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("folded");
        QTest::newRow("blanks and punctuation") << "Tom Clancy's The Division 2"
                                                << "tomclancysthedivision2"
                                                << "tom clancy's the division 2";
        // Normalising drops the sharp s, since it is not ASCII, whereas folding expands it to
        // "ss". The two results must not be mixed in one comparison.
        QTest::newRow("sharp s folds fully") << QString::fromUtf8("Straße") << "strae"
                                             << "strasse";
        QTest::newRow("accent kept by folding") << QString::fromUtf8("ÄPEX") << "pex" << QString::fromUtf8("äpex");
        // Lowering this letter gives "i" followed by a combining dot. Normalising drops the dot;
        // folding keeps it, so the expected text holds one character more than it appears to.
        QTest::newRow("dotted capital I lowers to i")
            << QString::fromUtf8("İstanbul") << "istanbul" << QString::fromUtf8("i̇stanbul");
        QTest::newRow("other scripts vanish") << QString::fromUtf8("ゲーム") << "" << QString::fromUtf8("ゲーム");
    }

    void normalisedAndFoldedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QFETCH(QString, folded);
        // normalized() works on UTF-8 bytes in a std::string while case_folded() takes a QString,
        // hence the conversion on one side only.
        QCOMPARE(QString::fromStdString(GameLibraryScanner::normalized(text.toStdString())), normalised);
        QCOMPARE(QString::fromStdString(GameLibraryScanner::case_folded(text)), folded);
    }
};

QTEST_GUILESS_MAIN(TestGameLibraryScanner)
#include "test_game_library_scanner.moc"
