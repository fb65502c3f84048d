// Game discovery on a simulated machine seeded as tools/seed-sim-machine.sh lays one out,
// with a Steam library of 200 games: the registry holds `SteamPath` in lower case with
// forward slashes, as Steam writes it, and `InstallPath` as installed; each game has its
// executable, its "<name>_Data" folder, a crash handler, the common redistributables and
// asset folders. Against `find <Steam folder> -iname '*.exe'` over the same tree, run as a
// whole process the way the program starts its children, in interleaved rounds whose order
// alternates; medians are compared.
// Target: find's time / discovery's time >= 0.9. Prints the ratio and exits with 1 when it
// misses the target.

#include "gaming/game_library_scanner.h"

#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_environment.h"

#include "bench_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

constexpr int kGames = 200;

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

struct Machine {
    QTemporaryDir dir;
    QString root;
    QString steam;
    std::shared_ptr<const Platform> platform;

    Machine()
    {
        root = QString::fromStdString(*SimMachine::initialise(dir.filePath("machine").toStdString()));
        const QString C = root + "/C";
        steam = C + "/Program Files (x86)/Steam";
        put(steam + "/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
            "\t\t\"label\"\t\t\"\"\n\t}\n}\n");
        for (int g = 0; g < kGames; ++g) {
            const QString name = QString("Nebula Racer %1").arg(g);
            const QString stem = QString("NebulaRacer%1").arg(g);
            put(steam + QString("/steamapps/appmanifest_%1.acf").arg(1245620 + g),
                QString("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"%2\"\n"
                        "\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"%2\"\n}\n")
                    .arg(1245620 + g)
                    .arg(name)
                    .toUtf8());
            const QString folder = steam + "/steamapps/common/" + name;
            put(folder + "/" + stem + ".exe", QByteArray(4096, 'M'));
            put(folder + "/UnityCrashHandler64.exe", "MZ");
            put(folder + "/" + stem + "_Data/globalgamemanagers", "x");
            put(folder + "/" + stem + "_Data/Managed/Assembly-CSharp.dll", "x");
            put(folder + "/" + stem + "_Data/Plugins/x86_64/steam_api64.dll", "x");
            put(folder + "/_CommonRedist/vcredist/2019/VC_redist.x64.exe", "MZ");
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 3; ++b) {
                    const QString pack = folder + QString("/Data/pak%1/sub%2").arg(a).arg(b);
                    put(pack + "/tool.exe", "MZ");
                    for (int f = 0; f < 3; ++f)
                        put(pack + QString("/l3/asset%1.bin").arg(f), "x");
                }
        }
        put(C + "/ProgramData/Epic/EpicGamesLauncher/Data/Manifests/8F2C61A0B3D94E7A.item",
            "{\n\t\"FormatVersion\": 0,\n\t\"DisplayName\": \"Crystal Depths\",\n\t\"AppName\": \"CrystalDepths\",\n"
            "\t\"InstallLocation\": \"C:\\\\Program Files\\\\Epic Games\\\\CrystalDepths\",\n"
            "\t\"LaunchExecutable\": \"Binaries/Win64/CrystalDepths.exe\"\n}\n");
        put(C + "/Program Files/Epic Games/CrystalDepths/Binaries/Win64/CrystalDepths.exe", "MZ");
        put(C + "/GOG Games/Old Kingdoms/OldKingdoms.exe", "MZ");
        put(root + "/registry.json", R"({
  "HKEY_CURRENT_USER\\Software\\Valve\\Steam": {
    "values": {"SteamPath": "c:/program files (x86)/steam", "Language": "english"}
  },
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Valve\\Steam": {
    "values": {"InstallPath": "C:\\Program Files (x86)\\Steam"}
  },
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\1207658924_is1": {
    "values": {"DisplayName": "Old Kingdoms", "Publisher": "GOG.com", "InstallLocation": "C:\\GOG Games\\Old Kingdoms"}
  }
}
)");

        BackendMode mode;
        mode.kind = BackendMode::Kind::Simulated;
        mode.simRoot = root.toStdString();
        auto p = std::make_shared<Platform>(*makePlatform(mode));
        // The Windows folder variables the seeded machine's run.sh sets.
        auto env = std::make_shared<testing::FakeEnvironment>();
        env->set("ProgramFiles(x86)", "C:\\Program Files (x86)");
        env->set("ProgramFiles", "C:\\Program Files");
        env->set("ProgramData", "C:\\ProgramData");
        p->env = env;
        platform = p;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    Machine machine;
    ScopedPlatform scope(machine.platform);

    const qsizetype games = GameLibraryScanner::discover().size();
    if (games != kGames + 2) {
        std::fprintf(stderr, "discovery listed %lld games instead of %d\n", static_cast<long long>(games), kGames + 2);
        return 1;
    }
    bool find_failed = false;
    const std::string steam = machine.steam.toStdString();
    const auto [discovery, find] = bench::interleaved_medians(
        rounds, [] { (void)GameLibraryScanner::discover(); },
        [&] {
            find_failed = find_failed || bench::run_process_ms("find", {steam, "-iname", "*.exe"}) < 0;
        });
    if (find_failed) {
        std::fprintf(stderr, "find failed\n");
        return 1;
    }
    return bench::report({{"discovery (200 Steam games) vs find -iname", discovery, find, 0.9, true}});
}
