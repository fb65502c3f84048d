// Gaming sessions on a temporary simulated machine: the stand-in tools keep the power plan
// and the TCP settings, the registry file keeps the GPU preference, and copies of the
// stand-in app are the game and background apps. A whole session runs here with the
// page's clock held still; a session run by a child program that is killed while a tool
// hangs, or right after any change it makes, leaves a record that a new page restores; a
// session beside another machine acts on its own machine's apps only; and a second copy of
// the program leaves a session that the first one runs alone.

#include "../tools/child_process.h"
#include "../tools/patience.h"
#include "../tools/stand_in_tools.h"

#include "boost/boost_page.h"
#include "core/paths.h"
#include "gaming/gaming_mode_page.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/sim/file_registry.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_clock.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <functional>
#include <tuple>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

const char* const kGame = "C:\\Games\\Nebula\\nebula.exe";
const QString kSpotifyFolder = QStringLiteral("/C/Users/player/AppData/Roaming/Spotify");
const QString kDropboxFolder = QStringLiteral("/C/Program Files/Dropbox/Client");
const QString kSaver = QStringLiteral("a1841308-3541-4fab-bc81-f71556f20b4a");
const QString kHigh = QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
const QString kTcp = QStringLiteral("experimental disabled");
const std::string kGpuKey = "Software\\Microsoft\\DirectX\\UserGpuPreferences";
const std::string kGpuOriginal = "SwapEffectUpgradeEnable=1;GpuPreference=1;";

// The ceiling of a wait for a whole run of the session child: a program start and a chain of
// tool runs, app ends and launches, any of which only a hang holds up for long.
const int SESSION_RUN_MS = 3 * test_patience::HANG_MS;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString exeOf(qint64 pid) { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(); }

// The processes running the executable at host path `exe` (a zombie runs nothing).
QList<Pid> runningAt(const QString& exe)
{
    QList<Pid> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs))
        if (const qint64 pid = entry.toLongLong(); pid > 0 && exeOf(pid) == exe)
            found << static_cast<Pid>(pid);
    return found;
}

// A session child on the machine, with `args` after the program folder and the game.
void startChild(QProcess& child, const QString& root, const QString& program, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZARUZA_SIM_ROOT", root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("ZARUZA_FAKE_TOOL_DIR");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationDirPath() + "/zaruza_gaming_session_child",
                QStringList{program, kGame, QStringLiteral("patience-ms=%1").arg(test_patience::HANG_MS)} + args);
}

// A machine folder with its originals: the power saver plan, TCP auto-tuning
// "experimental" with receive-side scaling off, a GPU preference for the game.
struct Machine {
    QTemporaryDir dir;
    QString root;  // resolved
    QString program;  // the program folder, where the session file lies

    bool make()
    {
        auto made = SimMachine::initialise(dir.filePath("machine").toStdString());
        if (!made)
            return false;
        root = QString::fromStdString(*made);
        program = dir.filePath("program");
        const QString gameFolder = root + "/C/Games/Nebula";
        if (!QDir().mkpath(program) || !QDir().mkpath(gameFolder) || !installStandInTools(bin(), {"powercfg", "netsh"})
            || !writeAll(bin() + "/powercfg.state", kSaver.toUtf8())
            || !writeAll(bin() + "/netsh.state", kTcp.toUtf8()))
            return false;
        const QString app = QCoreApplication::applicationDirPath() + "/zaruza_fake_app";
        if (!QFile::copy(app, gameFolder + "/nebula.exe")
            || !QFile::setPermissions(gameFolder + "/nebula.exe", QFile::permissions(app)))
            return false;
        return FileRegistry(root.toStdString() + "/registry.json")
            .setString(Hive::CurrentUser, kGpuKey, kGame, kGpuOriginal)
            .ok();
    }

    QString bin() const { return root + "/bin"; }
    QString sessionFile() const { return program + "/zaruza_gaming_session.json"; }
    QString state(const char* tool) const { return QString::fromUtf8(readAll(bin() + "/" + tool + ".state")); }
    QString gpuValue() const
    {
        const auto value = FileRegistry(root.toStdString() + "/registry.json").query(Hive::CurrentUser, kGpuKey, kGame);
        return value ? QString::fromStdString(value->text) : QStringLiteral("-");
    }
    std::shared_ptr<const Platform> platform() const
    {
        BackendMode mode;
        mode.kind = BackendMode::Kind::Simulated;
        mode.simRoot = root.toStdString();
        return makePlatform(mode);
    }

    // Ends every process still running one of the machine's tools (a tool left hanging by
    // a killed parent); only executables inside this folder are matched.
    bool endTools() const { return endProcessesUnder(bin()); }

    // Whatever a failed check left running (a game, a relaunched app) ends with the test.
    ~Machine() { endProcessesUnder(QFileInfo(dir.path()).canonicalFilePath()); }

    static bool endProcessesUnder(const QString& folder)
    {
        const auto running = [&folder] {
            QList<qint64> found;
            for (const QString& entry : QDir("/proc").entryList(QDir::Dirs))
                if (const qint64 pid = entry.toLongLong(); pid > 0 && exeOf(pid).startsWith(folder + "/"))
                    found << pid;
            return found;
        };
        if (folder.isEmpty())
            return false;
        for (const qint64 pid : running())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        return wait_until([&] { return running().isEmpty(); });
    }
};

std::unique_ptr<GamingModePage> makePage(BoostPage& boost)
{
    auto page = std::make_unique<GamingModePage>(
        &boost, Settings(Json{{"language", "eng"}, {"gaming_profile", "extreme"}, {"auto_game_scan", false}}));
    page->apply(THEMES().light, TEXTS().at("eng"));
    return page;
}

// Ends a process of the machine (the platform refuses any other) and waits for its end.
bool endInMachine(Pid pid)
{
    auto handle = current()->processes->open(pid);
    if (!handle || !(*handle)->kill())
        return false;
    const auto waited = (*handle)->wait(test_patience::HANG);
    return waited && *waited == WaitOutcome::Exited;
}

// The pid the relaunched background app wrote into its ready file, once it has.
qint64 relaunchedPid(const QString& readyFile)
{
    qint64 pid = 0;
    (void)wait_until([&] {
        pid = readAll(readyFile).trimmed().toLongLong();
        return pid > 0;
    });
    return pid;
}

// The ready file a background app started by ChildProcess writes (the only one there).
QString readyFileIn(const QString& folder)
{
    const QStringList found = QDir(folder).entryList({"*.ready"}, QDir::Files);
    return found.size() == 1 ? folder + "/" + found.front() : QString();
}

// "state action… closed=N": "+" applied, "-" failed, "?" provisional; priority, which
// depends on the tick, left out.
QString summary(const Json& record)
{
    QStringList parts{QString::fromStdString(record.value("state", std::string("?")))};
    const Json actions = record.value("actions", Json::object());
    for (const auto& [name, entry] : actions.items())
        if (name != "priority")
            parts << QString::fromStdString(name)
                    + (!entry.contains("message")          ? "?"
                           : entry.value("applied", false) ? "+"
                                                           : "-");
    if (const std::size_t closed = record.value("closed_apps", Json::array()).size())
        parts << QStringLiteral("closed=%1").arg(closed);
    return parts.join(' ');
}

// Whether this host lets a process be given a higher priority (a lower nice value).
bool hostRaisesPriority(const QString& folder)
{
    ChildProcess probe(folder, "probe.exe");
    return probe.waitReady() && ::setpriority(PRIO_PROCESS, static_cast<id_t>(probe.pid()), -5) == 0;
}

}  // namespace

class TestGamingSessionMachine : public QObject {
    Q_OBJECT

private slots:
    void wholeSession()
    {
        Machine m;
        QVERIFY(m.make());
        const bool raises = hostRaisesPriority(m.dir.filePath("probe"));
        const QString spotifyFolder = m.root + kSpotifyFolder;
        // Large enough for the memory step to trim it: the one process it may trim here.
        ChildProcess spotify(spotifyFolder, "Spotify.exe", {"--resident-mib", "80"});
        QVERIFY(spotify.waitReady());
        const QString ready = readyFileIn(spotifyFolder);
        QVERIFY(QFile::remove(ready));

        auto platform = std::make_shared<Platform>(*m.platform());
        auto clock = std::make_shared<testing::FakeClock>();
        platform->clock = clock;
        ScopedPlatform scope(platform);
        set_base_for_testing(m.program);
        GamingModePage::open_file_dialog() = [](QWidget*, const QString&, const QString&) { return QString(kGame); };
        BoostPage boost;
        auto page = makePage(boost);
        page->_choose_game();
        page->start_btn->click();
        QVERIFY2(page->is_active(), qPrintable(page->status->text()));

        // Every change took effect; the background app was closed.
        QCOMPARE(m.state("powercfg"), kHigh);
        QCOMPARE(m.state("netsh"), QStringLiteral("normal enabled"));
        QCOMPARE(m.gpuValue(), QStringLiteral("GpuPreference=2;SwapEffectUpgradeEnable=1;"));
        TRY_VERIFY(!spotify.running());
        spotify.reap();
        const Json started = read_json_file(m.sessionFile()).value_or(Json());
        QCOMPARE(summary(started), QStringLiteral("active cpu+ gpu+ memory+ network+ apps+ closed=1"));
        QCOMPARE(started["closed_apps"][0]["name"], Json("spotify.exe"));
        QVERIFY(started["game_pid"].is_number_unsigned());
        const auto game = started["game_pid"].get<Pid>();
        QCOMPARE(exeOf(game), m.root + "/C/Games/Nebula/nebula.exe");

        // The game is seen and raised, where the host allows it.
        QVERIFY(wait_until([&] {
            page->_tick();
            return page->record->at("actions").contains("priority");
        }));
        const Json priority = page->record->at("actions").at("priority");
        QCOMPARE(priority.value("applied", !raises), raises);
        if (raises) {
            QCOMPARE(priority["original"], Json(priority::Normal));
            QCOMPARE(page->record->value("priority_pid", Json()), Json(game));
            QCOMPARE((*current()->processes->open(game))->priorityClass().value_or(0), priority::AboveNormal);
        }

        // Gone: the restore comes 15 s after the first tick that misses it.
        QVERIFY(endInMachine(game));
        clock->setMonotonic(1000.0);
        page->_tick();
        clock->setMonotonic(1014.9);
        page->_tick();
        QVERIFY(page->is_active());
        clock->setMonotonic(1015.0);
        page->_tick();
        QVERIFY(!page->is_active());

        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QCOMPARE(page->views->currentIndex(), 0);
        QVERIFY(!QFile::exists(m.sessionFile()));
        QCOMPARE(m.state("powercfg"), kSaver);
        QCOMPARE(m.state("netsh"), kTcp);
        QCOMPARE(m.gpuValue(), QString::fromStdString(kGpuOriginal));
        QCOMPARE(readStandInCalls(m.bin()),
                 (QList<QList<QByteArray>>{
                     {"powercfg", "/getactivescheme"},
                     {"powercfg", "/setactive", "SCHEME_MIN"},
                     {"netsh", "interface", "tcp", "show", "global"},
                     {"netsh", "interface", "tcp", "set", "global", "autotuninglevel=normal", "rss=enabled"},
                     {"netsh", "interface", "tcp", "set", "global", "autotuninglevel=experimental", "rss=disabled"},
                     {"powercfg", "/setactive", kSaver.toUtf8()},
                 }));

        // The closed app runs again, as itself with its own arguments.
        const qint64 again = relaunchedPid(ready);
        QVERIFY(again > 0);
        QCOMPARE(exeOf(again), spotifyFolder + "/Spotify.exe");
        QVERIFY(endInMachine(static_cast<Pid>(again)));
    }

    void killedAtEveryStep_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("hangAt");  // the argument of the call that hangs
        QTest::addColumn<bool>("changed");  // the tool hangs after its change, else before it
        QTest::addColumn<bool>("end");  // the child ends the session after it started
        QTest::addColumn<QString>("toolState");  // the hung tool's state at the kill
        QTest::addColumn<QString>("left");  // the record on disk after the kill

        QTest::newRow("record written") << "powercfg"
                                        << "/getactivescheme" << false << false << kSaver << "preparing";
        QTest::newRow("plan switched, cpu provisional") << "powercfg"
                                                        << "SCHEME_MIN" << true << false << kHigh << "preparing cpu?";
        QTest::newRow("gpu and memory final") << "netsh"
                                              << "show" << false << false << kTcp << "preparing cpu+ gpu+ memory+";
        QTest::newRow("tcp set, network provisional") << "netsh"
                                                      << "autotuninglevel=normal" << true << false << "normal enabled"
                                                      << "preparing cpu+ gpu+ memory+ network?";
        QTest::newRow("restoring") << "netsh"
                                   << "autotuninglevel=experimental" << false << true << "normal enabled"
                                   << "restoring cpu+ gpu+ memory+ network+ apps+ closed=1";
    }

    void killedAtEveryStep()
    {
        QFETCH(QString, tool);
        QFETCH(QString, hangAt);
        QFETCH(bool, changed);
        QFETCH(bool, end);
        QFETCH(QString, toolState);
        QFETCH(QString, left);

        Machine m;
        QVERIFY(m.make());
        const QString spotifyFolder = m.root + kSpotifyFolder;
        ChildProcess spotify(spotifyFolder, "Spotify.exe", {"--resident-mib", "80"});
        QVERIFY(spotify.waitReady());
        const QString ready = readyFileIn(spotifyFolder);
        QVERIFY(QFile::remove(ready));
        QVERIFY(setStandInBehaviour(m.bin(), tool,
                                    "sleep_ms=60000\nsleep_if=" + hangAt.toUtf8()
                                        + (changed ? "\nsleep_after_change=1\n" : "\n")));

        QProcess child;
        startChild(child, m.root, m.program, end ? QStringList{"end"} : QStringList{});
        QVERIFY(child.waitForStarted(test_patience::HANG_MS));
        const auto hanging = [&] {
            for (const auto& call : readStandInCalls(m.bin()))
                if (call.front() == tool.toUtf8() && call.contains(hangAt.toUtf8()))
                    return m.state(tool.toUtf8().constData()) == toolState;
            return false;
        };
        const bool reached =
            wait_until([&] { return hanging() || child.state() == QProcess::NotRunning; }, SESSION_RUN_MS) && hanging();
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished(test_patience::HANG_MS));
        QVERIFY2(reached, child.readAllStandardError().constData());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(m.endTools());
        QVERIFY(QFile::remove(m.bin() + "/" + tool + ".behaviour"));

        const Json record = read_json_file(m.sessionFile()).value_or(Json::object());
        QCOMPARE(summary(record), left);
        if (end) {
            TRY_VERIFY(!spotify.running());
            spotify.reap();
        }

        // A new page offers the restore, and its start button puts the machine back.
        ScopedPlatform scope(m.platform());
        set_base_for_testing(m.program);
        BoostPage boost;
        auto page = makePage(boost);
        QVERIFY(page->needs_recovery());
        QCOMPARE(page->start_btn->text(), QStringLiteral("RESTORE SESSION"));
        page->start_btn->click();
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QVERIFY(!page->record);
        QVERIFY(!QFile::exists(m.sessionFile()));
        QCOMPARE(m.state("powercfg"), kSaver);
        QCOMPARE(m.state("netsh"), kTcp);
        QCOMPARE(m.gpuValue(), QString::fromStdString(kGpuOriginal));

        if (end) {
            const qint64 again = relaunchedPid(ready);
            QVERIFY(again > 0);
            QCOMPARE(exeOf(again), spotifyFolder + "/Spotify.exe");
            QVERIFY(endInMachine(static_cast<Pid>(again)));
            QVERIFY(endInMachine(record["game_pid"].get<Pid>()));
        } else {
            QVERIFY(spotify.running());
            QVERIFY(!QFile::exists(ready));
        }
    }

    void killedRightAfterEachChange_data()
    {
        // Every change a session makes, in the order it makes them, as the child prints it;
        // the priority ones only where the host lets a process be raised.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("raising");
        const QList<std::tuple<const char*, QString, bool>> changes{
            {"plan read", "run powercfg /getactivescheme", false},
            {"plan switched", "run powercfg /setactive SCHEME_MIN", false},
            {"GPU preference written", "registry set GpuPreference=2;SwapEffectUpgradeEnable=1;", false},
            {"working set trimmed", "trim spotify.exe", false},
            {"TCP settings read", "run netsh interface tcp show global", false},
            {"TCP settings set", "run netsh interface tcp set global autotuninglevel=normal rss=enabled", false},
            {"Spotify closed", "terminate spotify.exe", false},
            {"Dropbox closed", "terminate dropbox.exe", false},
            {"game launched", "launch nebula.exe", false},
            {"game raised", QStringLiteral("priority nebula.exe %1").arg(priority::AboveNormal), true},
            {"restore: priority put back", QStringLiteral("priority nebula.exe %1").arg(priority::Normal), true},
            {"restore: TCP settings put back",
             "run netsh interface tcp set global autotuninglevel=experimental rss=disabled", false},
            {"restore: GPU preference put back", "registry set " + QString::fromStdString(kGpuOriginal), false},
            {"restore: plan put back", "run powercfg /setactive " + kSaver, false},
            {"restore: Spotify relaunched", "launch spotify.exe", false},
            {"restore: Dropbox relaunched", "launch dropbox.exe", false},
        };
        for (const auto& [row, change, raising] : changes)
            QTest::newRow(row) << change << raising;
    }

    void killedRightAfterEachChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, raising);
        Machine m;
        QVERIFY(m.make());
        const bool raises = hostRaisesPriority(m.dir.filePath("probe"));
        if (raising && !raises)
            QSKIP("this host does not let a process be given a higher priority");
        ChildProcess spotify(m.root + kSpotifyFolder, "Spotify.exe", {"--resident-mib", "80"});
        ChildProcess dropbox(m.root + kDropboxFolder, "Dropbox.exe");
        QVERIFY(spotify.waitReady());
        QVERIFY(dropbox.waitReady());

        QProcess child;
        startChild(child, m.root, m.program,
                   (raises ? QStringList{"raise"} : QStringList{}) + QStringList{"end", "kill-at=" + change});
        QVERIFY(child.waitForStarted(test_patience::HANG_MS));
        QVERIFY(child.waitForFinished(SESSION_RUN_MS));
        const QString trace = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable("never made: " + change + "\n" + trace));
        for (ChildProcess* app : {&spotify, &dropbox})
            if (!app->running())
                app->reap();  // closed by the session

        // A new page offers the restore, and its start button puts the machine back.
        ScopedPlatform scope(m.platform());
        set_base_for_testing(m.program);
        BoostPage boost;
        auto page = makePage(boost);
        QVERIFY(page->needs_recovery());
        page->start_btn->click();
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QVERIFY(!QFile::exists(m.sessionFile()));
        QCOMPARE(m.state("powercfg"), kSaver);
        QCOMPARE(m.state("netsh"), kTcp);
        QCOMPARE(m.gpuValue(), QString::fromStdString(kGpuOriginal));
        for (const Pid game : runningAt(m.root + "/C/Games/Nebula/nebula.exe"))
            QCOMPARE((*current()->processes->open(game))->priorityClass().value_or(0), priority::Normal);
        // Every background app runs: never closed, or closed and started again.
        for (const ChildProcess* app : {&spotify, &dropbox})
            QVERIFY2(!runningAt(app->exe()).isEmpty(), qPrintable(app->exe() + " is not running\n" + trace));
    }

    // Two machines side by side: each lists the other's apps too, through Z:. A session on one
    // never lists the other's OneDrive among the apps it closed, also when it is killed right
    // after passing over it, and its recovery never starts that OneDrive, also once the other
    // machine has closed it and whatever its record says: the other machine has one copy.
    void anotherMachinesAppIsLeftAlone_data()
    {
        QTest::addColumn<bool>("writtenRecord");  // a record naming the other's app, else a killed session
        QTest::newRow("killed right after closing its own OneDrive") << false;
        QTest::newRow("a record that names the other machine's OneDrive") << true;
    }
    void anotherMachinesAppIsLeftAlone()
    {
        QFETCH(bool, writtenRecord);
        Machine m, other;
        QVERIFY(m.make());
        QVERIFY(other.make());
        const QString folder = QStringLiteral("/C/Users/player/AppData/Local/Microsoft/OneDrive");
        // Listed in pid order: the other machine's app comes first, so that the session has
        // passed over it when it closes its own.
        auto theirs = std::make_unique<ChildProcess>(other.root + folder, "OneDrive.exe");
        std::unique_ptr<ChildProcess> ours;
        for (int tries = 0; tries < 3 && (!ours || ours->pid() < theirs->pid()); ++tries)
            ours = std::make_unique<ChildProcess>(m.root + folder, "OneDrive.exe");  // past a pid wrap
        QVERIFY(theirs->waitReady());
        QVERIFY(ours->waitReady());
        QVERIFY(theirs->pid() < ours->pid());
        const QString theirsAsSeenHere = "Z:" + QString(theirs->exe()).replace('/', '\\');

        QString trace;
        if (writtenRecord) {
            // As a session of an earlier version could leave it.
            const Json app{{"exe", theirsAsSeenHere.toStdString()},
                           {"cmdline", Json::array({theirsAsSeenHere.toStdString()})},
                           {"name", "onedrive.exe"}};
            const Json left{{"state", "preparing"},
                            {"target", kGame},
                            {"actions", Json::object()},
                            {"closed_apps", Json::array({app})}};
            QVERIFY(writeAll(m.sessionFile(), QByteArray::fromStdString(left.dump())));
        } else {
            QProcess child;
            startChild(child, m.root, m.program, {"end", "kill-at=terminate onedrive.exe"});
            QVERIFY(child.waitForStarted(test_patience::HANG_MS));
            QVERIFY(child.waitForFinished(SESSION_RUN_MS));
            trace = QString::fromUtf8(child.readAllStandardError());
            QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable(trace));
            const Json record = read_json_file(m.sessionFile()).value_or(Json::object());
            const Json closed = record.value("closed_apps", Json::array());
            QVERIFY2(closed.size() == 1 && closed[0].value("exe", std::string()).rfind("C:\\", 0) == 0,
                     closed.dump().c_str());
            QVERIFY(!ours->running());  // the child saw it end before it was killed
            ours->reap();
        }
        QVERIFY(theirs->running());

        // The other machine's session closes its OneDrive, then this one recovers.
        theirs->stop();
        ScopedPlatform scope(m.platform());
        set_base_for_testing(m.program);
        BoostPage boost;
        auto page = makePage(boost);
        QVERIFY(page->needs_recovery());
        page->start_btn->click();
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QVERIFY(!QFile::exists(m.sessionFile()));
        QVERIFY2(runningAt(theirs->exe()).isEmpty(), qPrintable("started on the other machine\n" + trace));
        const QList<Pid> here = runningAt(ours->exe());
        QCOMPARE(here.size(), 1);
        if (!writtenRecord)
            QVERIFY(endInMachine(here.front()));  // relaunched by the recovery
    }

    void secondCopyOfTheProgram()
    {
        Machine m;
        QVERIFY(m.make());
        QProcess first;
        startChild(first, m.root, m.program, {"hold"});
        QVERIFY(first.waitForStarted(test_patience::HANG_MS));
        QVERIFY2(first.waitForReadyRead(SESSION_RUN_MS) && first.readAllStandardOutput().startsWith("active"),
                 first.readAllStandardError().constData());
        const QByteArray running = readAll(m.sessionFile());

        // The second copy neither offers the running session for restore nor starts its own,
        // and its close leaves the first one's changes in place.
        ScopedPlatform scope(m.platform());
        set_base_for_testing(m.program);
        GamingModePage::open_file_dialog() = [](QWidget*, const QString&, const QString&) { return QString(kGame); };
        BoostPage boost;
        {
            auto second = makePage(boost);
            QVERIFY(!second->needs_recovery());
            second->_choose_game();
            second->start_btn->click();
            QCOMPARE(second->status->text(), QStringLiteral("A Gaming session is running in another ZARUZA window."));
            QVERIFY(!second->record);
            second->shutdown();
            QCOMPARE(readAll(m.sessionFile()), running);
            QCOMPARE(m.state("powercfg"), kHigh);
            QCOMPARE(m.state("netsh"), QStringLiteral("normal enabled"));

            // Once the first has ended its session, the second can start one.
            first.closeWriteChannel();
            QVERIFY(first.waitForFinished(SESSION_RUN_MS));
            QCOMPARE(first.exitCode(), 0);
            QCOMPARE(m.state("powercfg"), kSaver);
            second->start_btn->click();
            QVERIFY2(second->is_active(), qPrintable(second->status->text()));
            QCOMPARE(m.state("powercfg"), kHigh);
            second->end_btn->click();
            QVERIFY(!second->record);
        }
        QCOMPARE(m.state("powercfg"), kSaver);
        QCOMPARE(m.state("netsh"), kTcp);
        QCOMPARE(m.gpuValue(), QString::fromStdString(kGpuOriginal));
    }
};

QTEST_MAIN(TestGamingSessionMachine)
#include "test_gaming_session_machine.moc"
