// Discovery on a temporary simulated machine that the test writes: Steam libraries in old
// and current forms, Epic manifests good and bad, uninstall entries; and on a machine seeded
// by the project's seeding script.

#include "../tools/seed_machine.h"
#include "gaming/game_library_scanner.h"

#include "platform/platform.h"
#include "platform/sim/file_registry.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_environment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

// Missing parent folders are made first, so callers can name a deep path directly. QVERIFY expands
// to a plain return, so the helper must return void, and a failed open leaves only this helper;
// the calling test runs on, already marked as failed.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A game executable of `mib` mebibytes, sparse.
void exe(const QString& path, int mib = 1)
{
    put(path, "MZ");
    // Growing the file keeps the two bytes already written. The cast comes before the
    // multiplication because 2048 MiB and more would overflow an int.
    QVERIFY(QFile::resize(path, qint64(mib) * 1024 * 1024));
}

// Builds a simulated platform over the given host folder, then copies it so that its environment
// can be replaced before it is handed out as const. The fake variables give the scan the same
// Windows folders on each host, whatever the real environment holds.
std::shared_ptr<const Platform> simPlatform(const std::string& root)
{
    BackendMode mode;
    mode.kind = BackendMode::Kind::Simulated;
    mode.simRoot = root;
    auto p = std::make_shared<Platform>(*makePlatform(mode));
    auto env = std::make_shared<testing::FakeEnvironment>();
    env->set("ProgramFiles", "C:\\Program Files");
    env->set("ProgramFiles(x86)", "C:\\Program Files (x86)");
    env->set("ProgramData", "C:\\ProgramData");
    env->setCurrentDirectory("C:\\Users\\player");
    p->env = env;
    return p;
}

// The 64-bit and 32-bit views of the uninstall list. Entries are written under both, so a scan
// that reads one view would miss games here.
const std::string kUninstall64 = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstall32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Writes the three values an uninstall entry is judged by. The folder is stored exactly as passed,
// because trailing backslashes, quotes and odd spellings are part of what the tests vary.
void uninstall(FileRegistry& reg, Hive hive, const std::string& location, const std::string& sub,
               const std::string& title, const std::string& publisher, const std::string& folder)
{
    const std::string key = location + "\\" + sub;
    QVERIFY(reg.setString(hive, key, "DisplayName", title).ok());
    QVERIFY(reg.setString(hive, key, "Publisher", publisher).ok());
    QVERIFY(reg.setString(hive, key, "InstallLocation", folder).ok());
}

// Turns a list into one line per game, so a failed QCOMPARE prints readable text instead of just
// saying that two lists differ. Order counts, since the lines are joined as they come.
QString show(const GameList& games)
{
    QStringList lines;
    for (const auto& g : games)
        lines << g.name + " | " + g.exe + " | " + g.provider + " | " + g.launch;
    return lines.join('\n');
}

}  // namespace

// The tests share one temporary folder, but each makes its machine in a subfolder of its own
// ("machine", "sorting", "two-spellings", "seeded"), so none sees another's games and they can run
// in any order.
class TestGameLibraryDiscovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Lays out all sources on one machine, scans once and compares the whole list. Most bad inputs
    // sit beside a real executable, so an entry that slips through shows up as an extra line.
    void everySourceMergedAndSorted()
    {
        QVERIFY(m_dir.isValid());
        const auto root = SimMachine::initialise(m_dir.filePath("machine").toStdString());
        QVERIFY(root.ok());
        // The host folder that stands for drive C:. Files are written through this path, while the
        // expected list names the same files as "C:\\...".
        const QString C = QString::fromStdString(*root) + "/C";
        const QString steam = C + "/Program Files (x86)/Steam";

        // Current library list: a second library (key in capitals), a stale one.
        put(steam + "/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n\t}\n"
            "\t\"1\"\n\t{\n\t\t\"PATH\"\t\t\"C:\\\\SteamLibrary\"\n\t}\n"
            "\t\"2\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Gone\\\\Library\"\n\t}\n}\n");
        put(steam + "/steamapps/appmanifest_1245620.acf",
            "\"AppState\"\n{\n\t\"appid\"\t\t\"1245620\"\n\t\"name\"\t\t\"Nebula Racer\"\n\t\"installdir\"\t\t\"Nebula "
            "Racer\"\n}\n");
        exe(steam + "/steamapps/common/Nebula Racer/NebulaRacer.exe", 40);
        QDir().mkpath(steam + "/steamapps/common/Nebula Racer/NebulaRacer_Data");
        // A decoy beside the game: smaller, and without a data folder of its own name, whereas
        // NebulaRacer.exe has NebulaRacer_Data next to it.
        exe(steam + "/steamapps/common/Nebula Racer/Launcher.exe", 2);
        // Keys in odd case, the title twice (the nested one wins).
        put(steam + "/steamapps/APPMANIFEST_10.ACF",
            "\"AppState\"\n{\n\t\"appID\"\t\t\"10\"\n\t\"Name\"\t\t\"Wrong\"\n\t\"InstallDir\"\t\t\"Right\"\n"
            "\t\"UserConfig\"\n\t{\n\t\t\"name\"\t\t\"Right Title\"\n\t}\n}\n");
        exe(steam + "/steamapps/common/Right/right.exe");
        // Redistributables only; empty; cut; a traversal out of the library.
        put(steam + "/steamapps/appmanifest_228980.acf",
            "\"AppState\"\n{\n\t\"appid\"\t\t\"228980\"\n\t\"name\"\t\t\"Steamworks Common Redistributables\"\n"
            "\t\"installdir\"\t\t\"Steamworks Shared\"\n}\n");
        // The folder exists and holds a program, but below _CommonRedist, which is not searched.
        // With no executable to offer, the manifest yields no entry.
        exe(steam + "/steamapps/common/Steamworks Shared/_CommonRedist/vcredist/2019/VC_redist.x64.exe");
        put(steam + "/steamapps/appmanifest_20.acf", "");
        // Ends in the middle of the name and before any install folder, as a half-written file
        // would.
        put(steam + "/steamapps/appmanifest_30.acf", "\"AppState\"\n{\n\t\"appid\"\t\t\"30\"\n\t\"name\"\t\t\"Cu");
        put(steam + "/steamapps/appmanifest_40.acf",
            "\"AppState\"\n{\n\t\"appid\"\t\t\"40\"\n\t\"name\"\t\t\"Evil\"\n\t\"installdir\"\t\t\"..\\\\.."
            "\\\\Evil\"\n}\n");
        // Exactly where "..\\..\\Evil" leads from steamapps/common: up to steamapps, up to Steam,
        // then into Evil. Because the file is there, a missing entry means the path was refused,
        // not that nothing was found.
        exe(steam + "/Evil/evil.exe");
        // Second library: non-ASCII folder, no app id, an invalid byte dropped.
        put(C + "/SteamLibrary/steamapps/appmanifest_500.acf",
            "\"AppState\"\n{\n\t\"name\"\t\t\"Ch\xC3\xA2teau Noir\"\n\t\"installdir\"\t\t\"Ch\xC3\xA2teau\xFF "
            "Noir\"\n}\n");
        // The folder on disk has no stray byte, so it is found only if the \xFF in the manifest's
        // install folder is dropped. Without an app id the entry is still listed, with an empty
        // launch text.
        exe(C + QString::fromUtf8("/SteamLibrary/steamapps/common/Château Noir/chateau.exe"));
        // A second Steam root with the oldest list form, which adds no library.
        put(C + "/OldSteam/steamapps/libraryfolders.vdf", "\"LibraryFolders\"\n{\n\t\"1\"\t\t\"C:\\\\OldLib\"\n}\n");
        put(C + "/OldSteam/steamapps/appmanifest_70.acf",
            "\"AppState\"\n{\n\t\"appid\"\t\t\"70\"\n\t\"name\"\t\t\"Old Steam "
            "Game\"\n\t\"installdir\"\t\t\"osg\"\n}\n");
        exe(C + "/OldSteam/steamapps/common/osg/osg.exe");
        // A complete manifest with a real program, so that following the old flat list form would
        // add "Never Seen" to the result.
        put(C + "/OldLib/steamapps/appmanifest_80.acf",
            "\"AppState\"\n{\n\t\"appid\"\t\t\"80\"\n\t\"name\"\t\t\"Never Seen\"\n\t\"installdir\"\t\t\"ns\"\n}\n");
        exe(C + "/OldLib/steamapps/common/ns/ns.exe");

        const QString items = C + "/ProgramData/Epic/EpicGamesLauncher/Data/Manifests/";
        // Byte-order mark, CR LF, four-blank indents, sorted keys with escapes, "/" separators.
        put(items + "A1.item",
            "\xEF\xBB\xBF{\r\n    \"AppName\": \"CrystalDepths\",\r\n    \"DisplayName\": \"Crystal \\u0044epths\",\r\n"
            "    \"InstallLocation\": \"C:\\\\Program Files\\\\Epic Games\\\\CrystalDepths\",\r\n"
            "    \"LaunchExecutable\": \"Binaries\\/Win64/CrystalDepths.exe\"\r\n}");
        // Reached from "Binaries\\/Win64/CrystalDepths.exe" in the manifest: the JSON escape gives
        // a plain slash, and the slashes become backslashes in the expected path.
        exe(C + "/Program Files/Epic Games/CrystalDepths/Binaries/Win64/CrystalDepths.exe");
        // Far larger than the named launch executable, so a scan that searched the folder instead
        // of trusting the manifest would probably pick it.
        exe(C + "/Program Files/Epic Games/CrystalDepths/Huge.exe", 170);
        // An add-on of that game in the same folder.
        put(items + "A0.item",
            "{\"DisplayName\": \"Crystal Depths Soundtrack\", \"AppName\": \"CD_OST\", \"MainGameAppName\": "
            "\"CrystalDepths\","
            " \"InstallLocation\": \"C:\\\\Program Files\\\\Epic Games\\\\CrystalDepths\","
            " \"LaunchExecutable\": \"Binaries/Win64/CrystalDepths.exe\"}");
        // Valid JSON whose top level is an array, not an object.
        put(items + "B.item", "[]");
        // The title is a number and there is no AppName to fall back on, so the manifest has no
        // usable name.
        put(items + "C.item",
            "{\"DisplayName\": 5, \"InstallLocation\": \"C:\\\\Program Files\\\\Epic Games\\\\Sky\"}");
        // The comma between the two members is missing, which makes the whole text invalid JSON.
        put(items + "D.item", "{\"DisplayName\": \"Broken\" \"InstallLocation\": \"C:\\\\x\"}");
        // The folder does hold a program, so it is the title that keeps this entry out, in spite
        // of its capitals and trailing blank. Were it let in, it would claim sky.exe before
        // manifest F.
        put(items + "E.item",
            "{\"DisplayName\": \"STEAM \", \"InstallLocation\": \"C:\\\\Program Files\\\\Epic Games\\\\Sky\"}");
        // The launch executable points out of the install folder: the folder is searched.
        put(items + "F.item",
            "{\"DisplayName\": \"\", \"AppName\": \"Sky\", \"bIsIncompleteInstall\": true,"
            " \"InstallLocation\": \"C:\\\\Program Files\\\\Epic Games\\\\Sky\","
            " \"LaunchExecutable\": \"..\\\\..\\\\..\\\\Windows\\\\notepad.exe\"}");
        exe(C + "/Program Files/Epic Games/Sky/sky.exe");
        // Three steps up from C:\\Program Files\\Epic Games\\Sky is the drive root, so the launch
        // path in manifest F ends at this existing file. The expected list still names sky.exe,
        // and the title comes from AppName because DisplayName is empty.
        exe(C + "/Windows/notepad.exe");
        put(items + "readme.txt", "{}");

        {
            FileRegistry reg(*root + "/registry.json");
            (void)reg.setString(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath",
                                "c:/program files (x86)/steam");
            (void)reg.setString(Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath",
                                "C:\\OldSteam\\");
            // Same folder as the GOG entry below, but this publisher has no label of its own. The
            // labelled entry takes its place, which is why the result says "Old Kingdoms" and
            // "GOG".
            uninstall(reg, Hive::LocalMachine, kUninstall64, "Kingdoms", "Kingdoms (Windows)", "CD PROJEKT",
                      "C:\\GOG Games\\Old Kingdoms\\");
            // Names the Steam game's folder in lower case. Both lead to one executable, and the
            // Steam entry with its launch address is the one kept.
            uninstall(reg, Hive::LocalMachine, kUninstall64, "Nebula", "Nebula Racer EA", "Electronic Arts",
                      "c:\\program files (x86)\\steam\\steamapps\\common\\nebula racer");
            uninstall(reg, Hive::LocalMachine, kUninstall64, "EAapp", "EA app", "Electronic Arts",
                      "C:\\Program Files\\Electronic Arts\\EA Desktop");
            uninstall(reg, Hive::LocalMachine, kUninstall32, "1207658924_is1", "Old Kingdoms", "GOG.com",
                      "C:\\GOG Games\\Old Kingdoms");
            uninstall(reg, Hive::CurrentUser, kUninstall64, "Quoted", "Quoted", "Ubisoft",
                      "\"C:\\GOG Games\\Old Kingdoms\"");
        }
        exe(C + "/GOG Games/Old Kingdoms/OldKingdoms.exe");
        // Gives the EA client a real program, so that its absence from the list comes from its
        // title.
        exe(C + "/Program Files/Electronic Arts/EA Desktop/EADesktop.exe");

        // The scanner's functions are static and take no platform, so the simulated one has to be
        // in place before the first call and stay for all the scans below.
        ScopedPlatform scope(simPlatform(*root));
        const GameList games = GameLibraryScanner::discover();
        const QString pf86 = "C:\\Program Files (x86)\\Steam\\steamapps\\common\\";
        // Name, executable, provider and launch text, in sorted order. The launch text is filled
        // for Steam games with an app id and empty for the others.
        const GameList expected{
            {QString::fromUtf8("Château Noir"),
             QString::fromUtf8("C:\\SteamLibrary\\steamapps\\common\\Château Noir\\chateau.exe"), "Steam", ""},
            {"Crystal Depths", "C:\\Program Files\\Epic Games\\CrystalDepths\\Binaries\\Win64\\CrystalDepths.exe",
             "Epic", ""},
            {"Nebula Racer", pf86 + "Nebula Racer\\NebulaRacer.exe", "Steam", "steam://rungameid/1245620"},
            {"Old Kingdoms", "C:\\GOG Games\\Old Kingdoms\\OldKingdoms.exe", "GOG", ""},
            {"Old Steam Game", "C:\\OldSteam\\steamapps\\common\\osg\\osg.exe", "Steam", "steam://rungameid/70"},
            {"Right Title", pf86 + "Right\\right.exe", "Steam", "steam://rungameid/10"},
            {"Sky", "C:\\Program Files\\Epic Games\\Sky\\sky.exe", "Epic", ""},
        };
        QCOMPARE(show(games), show(expected));

        // A cancelled scan gives nothing, even one cancelled only at its last check, after
        // every source has answered.
        QVERIFY(GameLibraryScanner::discover([] { return true; }).isEmpty());
        // Counts how often an uncancelled scan asks. The machine does not change between the two
        // scans, so the next one asks equally often and can be cancelled at exactly the last
        // question.
        int checks = 0;
        (void)GameLibraryScanner::discover([&checks] {
            ++checks;
            return false;
        });
        int asked = 0;
        // If the count were 12, calls 1 to 11 would answer false and the 12th true. By then the
        // list is gathered, yet it must still be thrown away.
        QVERIFY(GameLibraryScanner::discover([&] { return ++asked >= checks; }).isEmpty());
    }

    void mergeAndSortRules()
    {
        // Case folding sorts Straße with strasse, keeps equal names in merge order, and
        // puts an accented capital after both.
        const auto root = SimMachine::initialise(m_dir.filePath("sorting").toStdString());
        QVERIFY(root.ok());
        const QString C = QString::fromStdString(*root) + "/C";
        FileRegistry reg(*root + "/registry.json");
        // Folded, these become "äpex", "apex", "apex", "strasse", "strasse z" and "strass".
        // "strass" is a prefix of "strasse" and so comes before it, and "ä" lies beyond "z".
        const QStringList titles{QString::fromUtf8("ÄPEX"),   "apex",      "Apex",
                                 QString::fromUtf8("Straße"), "strasse z", "strass"};
        for (int i = 0; i < titles.size(); ++i) {
            exe(C + QString("/Games/G%1/g.exe").arg(i));
            // The index goes into both the key and the folder, so each title has its own
            // executable and no two merge. It also fixes the order in which equal names such as
            // "apex" and "Apex" arrive.
            uninstall(reg, Hive::LocalMachine, kUninstall64, "K" + std::to_string(i), titles[i].toStdString(),
                      "Ubisoft", "C:\\Games\\G" + std::to_string(i));
        }
        // Same executable twice: "Windows" first gives way in place; "EA" first stays.
        exe(C + "/Games/W/w.exe");
        exe(C + "/Games/E/e.exe");
        uninstall(reg, Hive::LocalMachine, kUninstall64, "W1", "Zed", "Bethesda", "C:\\Games\\W");
        // Other capitals, forward slashes and a "." step still lead to w.exe, so the two entries
        // count as one game.
        uninstall(reg, Hive::LocalMachine, kUninstall64, "W2", "Zed U", "Ubisoft", "c:/games/./w");
        uninstall(reg, Hive::LocalMachine, kUninstall64, "X1", "Zee EA", "Electronic Arts", "C:\\Games\\E");
        // The unlabelled entry comes second here and is dropped, leaving "Zee EA" with its own
        // name and provider.
        uninstall(reg, Hive::LocalMachine, kUninstall64, "X2", "Zee W", "Bethesda", "C:\\GAMES\\E");
        ScopedPlatform scope(simPlatform(*root));
        QStringList names;
        for (const auto& g : GameLibraryScanner::discover())
            names << g.name + "/" + g.provider;
        QCOMPARE(names,
                 (QStringList{"apex/Ubisoft", "Apex/Ubisoft", "strass/Ubisoft", QString::fromUtf8("Straße/Ubisoft"),
                              "strasse z/Ubisoft", "Zed U/Ubisoft", "Zee EA/EA", QString::fromUtf8("ÄPEX/Ubisoft")}));
    }

    void steamFolderSpellingsThatAreTwoHostFoldersAreBothRead()
    {
        // A case-sensitive host can hold "Steam" and "steam" side by side: the installed
        // spelling and the registry's lower-case one then name two libraries, and the games
        // of both are listed.
        const auto root = SimMachine::initialise(m_dir.filePath("two-spellings").toStdString());
        QVERIFY(root.ok());
        const QString pf86 = QString::fromStdString(*root) + "/C/Program Files (x86)";
        // Both passes use the same manifest name, so the spelling of the folder is all that
        // separates the two libraries. The titles differ to show which one was read.
        for (const QString& folder : {QString("Steam"), QString("steam")}) {
            const QString game = folder == "Steam" ? "Upper" : "Lower";
            put(pf86 + "/" + folder + "/steamapps/appmanifest_1.acf",
                ("\"AppState\"\n{\n\t\"name\"\t\t\"" + game + "\"\n\t\"installdir\"\t\t\"" + game + "\"\n}\n")
                    .toUtf8());
            exe(pf86 + "/" + folder + "/steamapps/common/" + game + "/" + game.toLower() + ".exe");
        }
        {
            FileRegistry reg(*root + "/registry.json");
            QVERIFY(
                reg.setString(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath", "c:/program files (x86)/steam")
                    .ok());
        }
        ScopedPlatform scope(simPlatform(*root));
        // Each path keeps the spelling its root was found under: the lower-case one from the
        // registry, the other from the ProgramFiles(x86) variable. The lower-case parent still
        // reaches the single "Program Files (x86)" folder on the host.
        const GameList expected{
            {"Lower", "c:\\program files (x86)\\steam\\steamapps\\common\\Lower\\lower.exe", "Steam", ""},
            {"Upper", "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Upper\\upper.exe", "Steam", ""},
        };
        QCOMPARE(show(GameLibraryScanner::discover()), show(expected));
    }

    void seededMachineListsItsThreeGames()
    {
        const QString machine = m_dir.filePath("seeded");
        const QString seeded = seedSimMachine(machine);
        // The seeding helper returns an error text, empty on success, which is passed on as the
        // failure message.
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        // The machine already exists, so its root is checked here where the other tests create
        // one.
        const auto root = SimMachine::checkRoot(machine.toStdString());
        QVERIFY(root.ok());
        ScopedPlatform scope(simPlatform(*root));
        QStringList names;
        for (const auto& g : GameLibraryScanner::discover())
            names << g.name + "/" + g.provider;
        QCOMPARE(names, (QStringList{"Crystal Depths/Epic", "Nebula Racer/Steam", "Old Kingdoms/GOG"}));
    }
};

QTEST_GUILESS_MAIN(TestGameLibraryDiscovery)
#include "test_game_library_discovery.moc"
