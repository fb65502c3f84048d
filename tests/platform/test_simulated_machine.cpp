// The simulated machine: only a seeded folder counts; inside it processes may be ended and
// files deleted, outside it nothing; and its registry, windows, shell, GPU and Security
// Center answer from its files, and an act its files cannot record fails. Also the host-mode
// answers of the same facilities.

#include "../tools/child_process.h"
#include "../tools/patience.h"
#include "../tools/refused_writes.h"
#include "../tools/seed_machine.h"

#include "platform/commands.h"
#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/launcher.h"
#include "platform/linux/drm_perf_counters.h"
#include "platform/linux/nvml_library.h"
#include "platform/linux/xdg_shell.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/shell.h"
#include "platform/sim/desktop_facilities.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_window_system.h"
#include "platform/windows_ui.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using namespace zaruza::platform;

namespace {

// A missing file and an empty one both give an empty array, so callers compare with text that must
// be there.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first and replaces what the file held, so a test can change the
// machine's answers by writing the file again.
void writeText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY returns from this helper alone: a failed open is recorded as a failure, but the
    // calling test runs on to its next line.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Spelled the Windows way on purpose: the launcher, the file lookup and the file manager's
// argument all get this form, and the platform translates it.
const char* const kGame = "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Nebula Racer\\NebulaRacer.exe";

}  // namespace

// Qt Test runs the private slots in the order they are declared, and they share one seeded machine
// on disk. What one slot deletes, writes or logs there is still so for the later ones, which
// matters when adding or moving a test.
class TestSimulatedMachine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the wished-for path at first, then the spelling that checkRoot returned; later
    // comparisons rely on the second.
    QString m_root;
    std::shared_ptr<const Platform> m_sim;

    // Gives the host path behind a Windows path, so that a test can look at the disk with QFile
    // instead of asking the facility it is testing.
    QString host(const char* windowsPath) const { return QString::fromStdString(m_sim->files->toHost(windowsPath)); }

private slots:
    // Runs before the other slots, and Qt Test runs none of them if it fails. The order is fixed:
    // checkRoot refuses a folder that is not seeded, and the platform needs the root that
    // checkRoot hands back.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath("machine");
        // An empty text means success; otherwise the text is the reason, and it becomes the
        // failure message.
        const QString seeded = seedSimMachine(m_root);
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        auto checked = SimMachine::checkRoot(m_root.toStdString());
        QVERIFY(checked.ok());
        BackendMode mode;
        mode.kind = BackendMode::Kind::Simulated;
        mode.simRoot = *checked;
        // checkRoot resolves links, so a temporary folder reached through one would otherwise
        // differ from the roots compared below.
        m_root = QString::fromStdString(*checked);
        m_sim = makePlatform(mode);
    }

    void onlyASeededFolderIsAMachine()
    {
        const QString plain = m_dir.filePath("plain");
        QDir().mkpath(plain);
        // The kinds differ by cause: a relative path is a malformed argument, while the root
        // folder and an unseeded folder are well formed but denied.
        QCOMPARE(SimMachine::checkRoot("/").kind(), ErrorKind::AccessDenied);
        QCOMPARE(SimMachine::checkRoot("relative/machine").kind(), ErrorKind::InvalidArgument);
        QCOMPARE(SimMachine::checkRoot(plain.toStdString()).kind(), ErrorKind::AccessDenied);
        QVERIFY(SimMachine::checkRoot(m_root.toStdString()).ok());
        // The marker must be a file: a folder of that name is no seeded machine.
        const QString markerFolder = m_dir.filePath("marker-folder");
        QVERIFY(QDir().mkpath(markerFolder + "/" + SimMachine::kMarker));
        QVERIFY(!SimMachine::checkRoot(markerFolder.toStdString()).ok());
        // A link stands for the folder it leads to, the root folder's link too (a marker a
        // user put in "/" must not make the whole machine a simulated one).
        const QString link = m_dir.filePath("machine-link");
        QVERIFY(QFile::link(m_root, link));
        // The answer is the folder's own path and not the link's, so later checks of what lies
        // inside the machine start from the real place.
        QCOMPARE(QString::fromStdString(SimMachine::checkRoot(link.toStdString()).value_or("")), m_root);
        const QString rootLink = m_dir.filePath("root-link");
        QVERIFY(QFile::link("/", rootLink));
        for (const QString& root : {QString("/"), rootLink}) {
            auto refused = SimMachine::checkRoot(root.toStdString());
            QVERIFY(!refused.ok());
            // The message is compared because "/" without a marker would be refused anyway; the
            // text shows that the rule about the root folder is what answered.
            QCOMPARE(QString::fromStdString(refused.error().message),
                     QString("the root folder cannot be a simulated machine"));
        }

        // The switch in the environment follows the same rule (no other thread runs yet).
        ::setenv("ZARUZA_SIM_ROOT", plain.toUtf8().constData(), 1);
        // An unseeded folder in the variable does not switch simulation on: the mode falls back to
        // the host's.
        QVERIFY(!BackendMode::fromProcessEnvironment().simulated());
        ::setenv("ZARUZA_SIM_ROOT", m_root.toUtf8().constData(), 1);
        // The mode is read into a variable and the environment cleared before any check, since a
        // failing QVERIFY leaves the slot at once and would leave the variable set for later
        // slots.
        const BackendMode mode = BackendMode::fromProcessEnvironment();
        ::unsetenv("ZARUZA_SIM_ROOT");
        QVERIFY(mode.simulated());
        QCOMPARE(QString::fromStdString(mode.simRoot), m_root);
    }

    // Starts one process from the machine's folder and one from a folder beside it, then tries to
    // end both through the same facility.
    void processesEndOnlyInsideTheMachine()
    {
        LaunchSpec spec;
        spec.program = kGame;
        spec.workingDirectory = "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Nebula Racer";
        spec.newProcessGroup = true;
        auto game = m_sim->launcher->startDetached(spec);
        // The error is asked for only when there is one; a successful result has no message to
        // give.
        QVERIFY2(game.ok(), game.ok() ? "" : game.error().message.c_str());
        // Its folder is a sibling of the machine's under the same temporary folder, so neither a
        // nearby path nor an .exe name makes a process part of the machine.
        ChildProcess outside(m_dir.filePath("outside"), "stray.exe");
        QVERIFY(outside.waitReady());

        auto inside = m_sim->processes->open(*game);
        QVERIFY(inside.ok());
        QVERIFY((*inside)->terminate().ok());
        // A successful terminate says that the request was accepted; the wait shows that the
        // process really ended.
        auto waited = (*inside)->wait(test_patience::HANG);
        QVERIFY(waited.ok() && *waited == WaitOutcome::Exited);

        auto stray = m_sim->processes->open(static_cast<Pid>(outside.pid()));
        // The refusal may come at either step: open may deny the process, or hand out a handle
        // whose terminate is denied. Both keep the rule, so both pass.
        const bool refused = !stray.ok() ? stray.kind() == ErrorKind::AccessDenied
                                         : (*stray)->terminate().kind() == ErrorKind::AccessDenied;
        QVERIFY(refused);
        // The error code alone would not prove that no signal was sent, so the child itself is
        // checked too.
        QVERIFY(outside.outlives_signals_so_far());
    }

    void filesDeleteOnlyInsideTheMachine()
    {
        const char* temp = "C:\\Users\\player\\AppData\\Local\\Temp\\setup_log.txt";
        // Checked first, so that the file's absence afterwards can be put down to removeFile.
        QVERIFY(QFile::exists(host(temp)));
        QVERIFY(m_sim->files->removeFile(temp).ok());
        QVERIFY(!QFile::exists(host(temp)));

        const QString keep = m_dir.filePath("outside/keep.txt");
        writeText(keep, "stays");
        const std::string keepWindows = m_sim->files->fromHost(keep.toStdString());
        // A file outside the machine still has a Windows spelling. The denial below therefore
        // comes from removeFile's own check and not from a path that could not be expressed.
        QVERIFY(!keepWindows.empty());
        QCOMPARE(m_sim->files->removeFile(keepWindows).kind(), ErrorKind::AccessDenied);
        QVERIFY(QFile::exists(keep));
    }

    void seededAnswers()
    {
        auto steam = m_sim->registry->query(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath");
        QVERIFY(steam.ok());
        // The value comes back exactly as stored, with lower case and forward slashes; the
        // registry does not tidy paths.
        QCOMPARE(QString::fromStdString(steam->text), QString("c:/program files (x86)/steam"));
        auto uninstall = m_sim->registry->subkeys(
            Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        QVERIFY(uninstall.ok() && uninstall->size() == 1);
        QVERIFY(m_sim->files->isFile(kGame));
        // Commands are the machine's own stand-ins: a host program is not found.
        auto hostProgram = m_sim->commands->run({"true", {}, std::nullopt});
        // Linux hosts ordinarily have a program called true, so NotFound shows that the host's
        // search path was not used.
        QVERIFY(!hostProgram.ok() && hostProgram.kind() == ErrorKind::NotFound);

        auto engines = m_sim->perf->instances(kGpuEngineObject);
        QVERIFY(engines.ok() && engines->size() == 2);
        auto query = m_sim->perf->openQuery();
        QVERIFY(query.ok());
        auto path = m_sim->perf->makeCounterPath(kGpuEngineObject, engines->at(0), 0, kUtilizationCounter);
        QVERIFY(path.ok());
        // The order matters: open a query, add the counter, collect, and only then read a value.
        auto counter = (*query)->addCounter(*path);
        QVERIFY(counter.ok());
        QVERIFY((*query)->collect().ok());
        // The fallback of -1 cannot be a utilization, so a failed read shows up as a wrong number.
        QCOMPARE((*query)->formattedDouble(*counter).value_or(-1.0), 37.5);
        QVERIFY((*query)->close().ok());
        // The vendor library does not load here, so the simulated GPU's figures come from the
        // performance counters above.
        QCOMPARE(m_sim->gpuLibrary->load().kind(), ErrorKind::Unavailable);

        QVERIFY(m_sim->security->available());
        for (std::uint32_t provider : {kProviderAntivirus, kProviderFirewall}) {
            std::uint32_t health = 4;
            QCOMPARE(m_sim->security->providerHealth(provider, health), kStatusOk);
            QCOMPARE(health, kHealthGood);
        }
    }

    // Drives the window list and the shell through the files in the machine's folder, then reads
    // the logs that their acts leave.
    void windowsAndShellAreRecorded()
    {
        QCOMPARE(m_sim->windows->foregroundWindow(), std::optional<WindowId>());
        writeText(m_root + "/windows.json",
                  R"({"foreground": 7, "windows": [{"id": 7, "pid": 4321, "thread": 99, "class": "CabinetWClass"},
                                                   {"id": 8, "pid": 4321, "class": "Shell_TrayWnd", "visible": false}]})");
        // The platform was built before this list was written and is not told of it, so the answer
        // must come from reading the file at the time of the call.
        QCOMPARE(m_sim->windows->foregroundWindow(), std::optional<WindowId>(7));
        auto owner = m_sim->windows->owner(7);
        QVERIFY(owner.ok() && owner->pid == 4321 && owner->thread == 99);
        // The fallback is the opposite of the expected value, so a failed call cannot pass for a
        // hidden window.
        QCOMPARE(m_sim->windows->isVisible(8).value_or(true), false);
        QCOMPARE(QString::fromStdString(m_sim->windows->className(7).value_or("")), QString("CabinetWClass"));
        QVERIFY(m_sim->windows->postClose(7).ok());
        // Closing window 7 takes it out of the list and leaves 8, which is listed although it is
        // not visible.
        QCOMPARE(m_sim->windows->topLevelWindows().value_or(std::vector<WindowId>{}), std::vector<WindowId>{8});
        // The file named 7 as the foreground window; once 7 is closed there is none, rather than
        // an id that leads nowhere.
        QCOMPARE(m_sim->windows->foregroundWindow(), std::optional<WindowId>());
        QVERIFY(
            readAll(m_root + "/logs/window-closes.log").contains(R"("window":7,"pid":4321,"class":"CabinetWClass")"));
        QCOMPARE(m_sim->windows->postClose(7).kind(), ErrorKind::NotFound);

        QVERIFY(m_sim->shell->openUri("steam://rungameid/1245620").ok());
        // The whole log is compared, one JSON object per line, so an earlier slot that opened a
        // URI on this machine would break this check.
        QCOMPARE(readAll(m_root + "/logs/opened-uris.log"), QByteArray("{\"uri\":\"steam://rungameid/1245620\"}\n"));
        // A text that starts with a dash could be taken for an option by the program that receives
        // it, so it is refused as an argument.
        QCOMPARE(m_sim->shell->openUri("--help").kind(), ErrorKind::InvalidArgument);
        writeText(m_root + "/shell.json", R"({"openUriError": "No application is associated with steam links."})");
        auto failed = m_sim->shell->openUri("steam://rungameid/1");
        // Removed before the checks, because a failing check returns early and the file would make
        // later openings fail too.
        QFile::remove(m_root + "/shell.json");
        QVERIFY(!failed.ok());
        QCOMPARE(QString::fromStdString(failed.error().message),
                 QString("No application is associated with steam links."));

        // The file manager is the machine's stand-in, found on its own search folder.
        LaunchSpec explorer;
        explorer.program = "explorer.exe";
        explorer.searchPath = true;
        explorer.argv = {"explorer.exe", "/select,", kGame};
        QVERIFY(m_sim->launcher->startDetached(explorer).ok());
        // The start is detached, so the log may be written a little later and the check has to be
        // retried. The 8 is the length of "/select,", comma included, which shows that the
        // argument arrived whole.
        TRY_VERIFY(readAll(m_root + "/bin/calls.log").contains("8:/select,"));
    }

    // A close that the window list or its log cannot record fails, and so does an opening the
    // log cannot take: no act is reported done that left no trace. A folder stands where a log
    // goes; the rename of the rewritten list is refused.
    void unrecordedActsFail()
    {
        QTemporaryDir dir;
        const QString windows = dir.filePath("windows.json");
        const QString closes = dir.filePath("closes.log");
        const QByteArray listed = R"({"windows": [{"id": 9, "pid": 4321}]})";
        writeText(windows, listed);
        // Built directly on files in a folder of its own, so the broken logs do not touch the
        // shared machine.
        SimWindowSystem desktop(windows.toStdString(), closes.toStdString());
        QVERIFY(QDir().mkpath(closes));
        QVERIFY(!desktop.postClose(9).ok());
        // Byte for byte the same: a close that could not be logged must leave window 9 in the
        // list.
        QCOMPARE(readAll(windows), listed);
        // With the folder gone the log can be written again, so the next failure comes from the
        // rename alone.
        QVERIFY(QDir().rmdir(closes));
        // Starts as a success, so the check below also fails if the call inside the lambda never
        // ran.
        Status closed = okStatus();
        if (!runWithSystemCallsRefused(renameCalls(), EACCES, [&] { closed = desktop.postClose(9); }))
            QSKIP("system calls cannot be refused here");
        QVERIFY(!closed.ok());
        // The new list takes the old one's place by a rename, so a refused rename leaves the old
        // bytes whole.
        QCOMPARE(readAll(windows), listed);

        const QString uris = dir.filePath("uris.log");
        QVERIFY(QDir().mkpath(uris));
        SimShell shell(uris.toStdString(), dir.filePath("shell.json").toStdString());
        QVERIFY(!shell.openUri("steam://rungameid/2").ok());
    }

    void hostModeObservesOnly()
    {
        ::setenv("XDG_STATE_HOME", m_dir.filePath("state").toUtf8().constData(), 1);
        // A default BackendMode means the host. The state folder points into the test's own folder
        // during the build, so the user's real registry file is not the one found.
        auto hostPlatform = makePlatform(BackendMode{});
        ::unsetenv("XDG_STATE_HOME");
        QCOMPARE(hostPlatform->windows->foregroundWindow(), std::optional<WindowId>());
        // The fallback holds one window, so an error cannot pass for an empty list.
        QVERIFY(hostPlatform->windows->topLevelWindows().value_or(std::vector<WindowId>{1}).empty());
        QCOMPARE(hostPlatform->windows->postClose(1).kind(), ErrorKind::AccessDenied);
        QVERIFY(!hostPlatform->security->available());
        std::uint32_t health = 4;
        QVERIFY(hostPlatform->security->providerHealth(kProviderFirewall, health) != kStatusOk);
        // A failed query leaves the caller's variable as it was: 4 went in and 4 is still there.
        QCOMPARE(health, 4u);
        // Only success is asked for, since a host without a suitable GPU may rightly list no
        // instances.
        QVERIFY(hostPlatform->perf->instances(kGpuEngineObject).ok());
        QCOMPARE(hostPlatform->registry->query(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath").kind(),
                 ErrorKind::NotFound);
        hostPlatform->shell->setAppUserModelId("Dazor0Edav.ZARUZA");
        QCOMPARE(QString::fromStdString(hostPlatform->shell->desktopFileName()), QString("Dazor0Edav.ZARUZA"));
    }

    // The host registry keeps to a folder of its own under the state folder. A relative state
    // folder would move with the current folder, so the home folder's is used instead.
    void hostRegistryFileLocation_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("state folder") << QByteArray("/st/ate") << QByteArray("/home/player")
                                      << "/st/ate/zaruza-platform/registry.json";
        QTest::newRow("relative state folder") << QByteArray("st/ate") << QByteArray("/home/player")
                                               << "/home/player/.local/state/zaruza-platform/registry.json";
        QTest::newRow("no state folder") << QByteArray() << QByteArray("/home/player")
                                         << "/home/player/.local/state/zaruza-platform/registry.json";
        // With neither folder usable there is no place for the file, and the answer is an empty
        // path instead of one relative to the current folder.
        QTest::newRow("relative home") << QByteArray() << QByteArray("home/player") << QString();
    }

    void hostRegistryFileLocation()
    {
        QFETCH(QByteArray, state);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const QByteArray oldState = qgetenv("XDG_STATE_HOME");
        const QByteArray oldHome = qgetenv("HOME");
        // An empty value removes the variable, which is how the rows with an empty state folder
        // express "not set".
        auto set = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_STATE_HOME", state);
        set("HOME", home);
        // The result is kept and both variables are put back before the comparison, because a
        // failing QCOMPARE would leave the slot with the changed environment.
        const QString file = QString::fromStdString(hostRegistryFile());
        set("XDG_STATE_HOME", oldState);
        set("HOME", oldHome);
        QCOMPARE(file, expected);
    }

    void hostShellHandsUrisToTheDesktopHandler()
    {
        // Stand-in handlers in a folder of the test's own; the real ones are never run.
        const QString tools = m_dir.filePath("handlers");
        // Writes a shell script that records its own path and then each argument on a line of its
        // own in NAME.args, and ends with the given exit code. For gio the file holds the script's
        // path, "open" and the URI.
        auto handler = [&](const QString& name, int exitCode) {
            writeText(tools + "/" + name,
                      QString("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"%1/%2.args\"\nexit %3\n")
                          .arg(tools, name)
                          .arg(exitCode)
                          .toUtf8());
            // Without the execute permission the script could not be run as a program.
            QFile::setPermissions(tools + "/" + name, QFile::permissions(tools + "/" + name) | QFileDevice::ExeOwner);
        };
        handler("gio", 0);
        XdgShell viaGio({tools.toStdString()});
        QVERIFY(viaGio.openUri("steam://rungameid/1245620").ok());
        // The file is read with no retry, so openUri must have waited for the handler to end. The
        // leading line break marks the end of the script's path, so "open" is the first argument.
        QVERIFY(readAll(tools + "/gio.args").endsWith("\nopen\nsteam://rungameid/1245620\n"));

        handler("xdg-open", 4);  // preferred over gio; its failure comes back
        XdgShell viaXdg({tools.toStdString()});
        auto failed = viaXdg.openUri("steam://rungameid/1");
        QVERIFY(!failed.ok());
        // The handler's exit status, 4 from the script above, is passed on as the error's system
        // code.
        QCOMPARE(failed.error().osCode, 4);
        QVERIFY(readAll(tools + "/xdg-open.args").endsWith("\nsteam://rungameid/1\n"));
        QCOMPARE(viaXdg.openUri("-x").kind(), ErrorKind::InvalidArgument);

        XdgShell none({m_dir.filePath("no-handlers").toStdString()});
        QCOMPARE(none.openUri("steam://rungameid/1").kind(), ErrorKind::Unavailable);
    }

    void vendorLibraryIsOptional()
    {
        NvmlLibrary missing("libzaruza-no-such-library.so.1");
        QCOMPARE(missing.load().kind(), ErrorKind::Unavailable);
        // A call after a failed load reports an error of its own kind instead of reaching into a
        // library that is not there.
        QCOMPARE(missing.deviceCount().kind(), ErrorKind::Unavailable);
        NvmlLibrary byPath("./libnvidia-ml.so.1");  // never from a folder of someone's choosing
        QCOMPARE(byPath.load().kind(), ErrorKind::InvalidArgument);

        // One that lacks a call this program makes is not taken at all, nor on a second try.
        NvmlLibrary partial("libzaruza_partial_gpu.so");
        auto first = partial.load();
        QVERIFY(!first.ok() && first.kind() == ErrorKind::Unavailable);
        // A missing library gives the same kind of error; the word "lacks" shows that this one was
        // found and then turned down for its missing call.
        QVERIFY2(first.error().message.find("lacks") != std::string::npos, first.error().message.c_str());
        QVERIFY(!partial.load().ok());
        QVERIFY(!partial.init().ok());
        QVERIFY(!partial.deviceCount().ok());
    }

    // Builds a small tree shaped like the kernel's DRM folder, so the counters can be tested
    // without a GPU.
    void drmCardsWithABusyPercentage()
    {
        const QString drm = m_dir.filePath("drm");
        writeText(drm + "/card1/device/gpu_busy_percent", "42\n");
        writeText(drm + "/card0/device/vendor", "0x8086\n");  // no busy percentage: left out
        writeText(drm + "/card1-DP-1/device/gpu_busy_percent", "99\n");  // a connector, not a card
        DrmPerfCounters counters(drm.toStdString());
        auto names = counters.instances(kGpuEngineObject);
        QVERIFY(names.ok());
        QCOMPARE(*names, std::vector<std::string>{"card1"});
        QCOMPARE(counters.instances("Processor").kind(), ErrorKind::NotFound);
        auto query = counters.openQuery();
        QVERIFY(query.ok());
        // card0 has a folder but no percentage file, so it is refused when added and not left to
        // fail at each reading.
        QVERIFY(!(*query)->addCounter(formatCounterPath(kGpuEngineObject, "card0", 0, kUtilizationCounter)).ok());
        // The length of 7 covers "card1", the zero byte and "x". Without it the string would end
        // at the zero byte and name the valid card1, so the test would miss a name cut short on
        // its way to the file system.
        QCOMPARE(
            (*query)
                ->addCounter(formatCounterPath(kGpuEngineObject, std::string("card1\0x", 7), 0, kUtilizationCounter))
                .kind(),
            ErrorKind::InvalidArgument);
        auto handle = (*query)->addCounter(formatCounterPath(kGpuEngineObject, "card1", 0, kUtilizationCounter));
        QVERIFY(handle.ok());
        QVERIFY(!(*query)->formattedDouble(*handle).ok());  // nothing collected yet
        QVERIFY((*query)->collect().ok());
        // The text "42" with its line break is read as the number 42.0.
        QCOMPARE((*query)->formattedDouble(*handle).value_or(-1.0), 42.0);
        // A card that stops reporting is gone, not idle.
        QVERIFY(QFile::remove(drm + "/card1/device/gpu_busy_percent"));
        // Collecting still succeeds when one card is gone; the loss shows on that card's counter,
        // and the earlier 42 is not given out again.
        QVERIFY((*query)->collect().ok());
        QVERIFY(!(*query)->formattedDouble(*handle).ok());

        QCOMPARE(QString::fromStdString(formatCounterPath("GPU Engine", "eng_3D", 2, "Utilization Percentage")),
                 QString("\\GPU Engine(eng_3D#2)\\Utilization Percentage"));
        auto parts = parseCounterPath("\\GPU Engine(eng_3D#2)\\Utilization Percentage");
        QVERIFY(parts.ok() && parts->instance == "eng_3D" && parts->instanceIndex == 2);
    }
};

// Makes a main with a core application and no GUI, so the test needs no display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSimulatedMachine)
#include "test_simulated_machine.moc"
