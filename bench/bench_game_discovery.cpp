// Game discovery over a seeded simulated machine (50 Steam games with deep asset trees)
// against `find <root> -maxdepth 6 -iname '*.exe'` over the same tree, timed in the same
// run. Target: discovery at most 1.2 times the find.

#include "gaming/game_library_scanner.h"

#include "platform/platform.h"
#include "platform/sim/file_registry.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_environment.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

struct Machine {
    QTemporaryDir dir;
    std::string root;
    std::shared_ptr<const Platform> platform;

    Machine()
    {
        root = *SimMachine::initialise(dir.filePath("machine").toStdString());
        const QString steam = QString::fromStdString(root) + "/C/Program Files (x86)/Steam/steamapps";
        for (int g = 0; g < 50; ++g) {
            const QString name = QString("Game %1").arg(g);
            put(steam + QString("/appmanifest_%1.acf").arg(1000 + g),
                QString("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"name\"\t\t\"%2\"\n\t\"installdir\"\t\t\"%2\"\n}\n")
                    .arg(1000 + g)
                    .arg(name)
                    .toUtf8());
            const QString folder = steam + "/common/" + name;
            put(folder + QString("/game%1.exe").arg(g), "MZ");
            put(folder + "/Launcher.exe", "MZ");
            // Asset trees six levels deep with a few files per folder.
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 3; ++b) {
                    const QString deep = folder + QString("/Data/pak%1/sub%2/l3/l4/l5/l6").arg(a).arg(b);
                    for (int f = 0; f < 4; ++f)
                        put(deep + QString("/asset%1.bin").arg(f), "x");
                    put(folder + QString("/Data/pak%1/sub%2/tool.exe").arg(a).arg(b), "MZ");
                }
            put(folder + "/_CommonRedist/vcredist/2019/VC_redist.x64.exe", "MZ");
        }
        BackendMode mode;
        mode.kind = BackendMode::Kind::Simulated;
        mode.simRoot = root;
        auto p = std::make_shared<Platform>(*makePlatform(mode));
        auto env = std::make_shared<testing::FakeEnvironment>();
        env->set("ProgramFiles(x86)", "C:\\Program Files (x86)");
        env->set("ProgramFiles", "C:\\Program Files");
        env->set("ProgramData", "C:\\ProgramData");
        p->env = env;
        platform = p;
    }
};

Machine& machine()
{
    static Machine m;
    return m;
}

void BM_Discover(benchmark::State& state)
{
    ScopedPlatform scope(machine().platform);
    std::size_t games = 0;
    for (auto _ : state) {
        auto list = GameLibraryScanner::discover();
        games = std::size_t(list.size());
        benchmark::DoNotOptimize(list);
    }
    state.counters["games"] = double(games);
}

void BM_FindExecutables(benchmark::State& state)
{
    // The library the scan walks, as find sees it.
    const QString root = QString::fromStdString(machine().root) + "/C/Program Files (x86)/Steam";
    for (auto _ : state) {
        QProcess find;
        find.start("find", {root, "-maxdepth", "6", "-iname", "*.exe"});
        find.waitForFinished(-1);
        benchmark::DoNotOptimize(find.readAllStandardOutput());
    }
}

}  // namespace

BENCHMARK(BM_Discover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindExecutables)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
