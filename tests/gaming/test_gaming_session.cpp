// A gaming session on fakes: the record written ahead of every change, the watch, the
// restore, recovery from a record left at any step, save failures, tampered records and a
// second window.

#include "../tools/refused_writes.h"

#include "boost/boost_page.h"
#include "core/paths.h"
#include "gaming/gaming_mode_page.h"
#include "platform/testing/fake_platform_builder.h"
#include "widgets/responsive_check_option.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

// Also the name of the game's value under kGpuKey, so the spelling must match in the registry and
// in the record.
const std::string kGame = "C:\\Games\\Nebula\\nebula.exe";
const std::string kSpotify = "C:\\Users\\tester\\AppData\\Roaming\\Spotify\\Spotify.exe";
// The plan in force before a session, and the one a restore is expected to bring back.
const std::string kPlan = "381b4222-f694-41f0-9685-ff5bb260df2e";
// What the scripted powercfg reports once a session has switched to SCHEME_MIN.
const std::string kHigh = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
const std::string kGpuKey = "Software\\Microsoft\\DirectX\\UserGpuPreferences";

// Returns a marker for a file that cannot be opened, so a comparison tells it from an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Platform facilities that call `before` ahead of each reading, then answer as `inner` does.
class RegistryReadHook : public Registry {
public:
    // Keeps a reference, so the wrapped registry must outlive the hook; here it belongs to
    // m_fakes. Only query() is hooked: writes go straight through and still show in the fake's own
    // list of writes.
    RegistryReadHook(Registry& inner, std::function<void()> before) : m_inner(inner), m_before(std::move(before)) {}
    Result<RegValue> query(Hive hive, const std::string& key, const std::string& name) const override
    {
        // Comes before the read, so whatever the hook breaks is already broken when the caller
        // gets the original value.
        m_before();
        return m_inner.query(hive, key, name);
    }
    Status setString(Hive hive, const std::string& key, const std::string& name, const std::string& data) override
    {
        return m_inner.setString(hive, key, name, data);
    }
    Status deleteValue(Hive hive, const std::string& key, const std::string& name) override
    {
        return m_inner.deleteValue(hive, key, name);
    }
    Result<std::vector<std::string>> subkeys(Hive hive, const std::string& key) const override
    {
        return m_inner.subkeys(hive, key);
    }

private:
    Registry& m_inner;
    std::function<void()> m_before;
};

// Wraps the fake process table to act at two moments: ahead of each listing, and right after a
// live name read. Everything else is passed on, so the fake still logs opens, ends and priority
// changes.
class ProcessListingHook : public ProcessTable {
public:
    ProcessListingHook(ProcessTable& inner, std::function<void()> before) : m_inner(inner), m_before(std::move(before))
    {
    }
    Result<std::vector<ProcessInfo>> snapshot(unsigned fields) const override
    {
        m_before();
        return m_inner.snapshot(fields);
    }
    Result<std::string> exePath(Pid pid) const override { return m_inner.exePath(pid); }
    Result<Pid> parentPid(Pid pid) const override { return m_inner.parentPid(pid); }
    Pid ownPid() const override { return m_inner.ownPid(); }
    std::string ownExePath() const override { return m_inner.ownExePath(); }
    unsigned logicalCpuCount() const override { return m_inner.logicalCpuCount(); }
    Result<std::unique_ptr<ProcessHandle>> open(Pid pid) override { return m_inner.open(pid); }
    bool emptyWorkingSet(Pid pid) override { return m_inner.emptyWorkingSet(pid); }
    Result<std::string> processName(Pid pid) const override
    {
        // Read first and returned last: the caller gets the name of a process that the hook may
        // have ended in the meantime.
        auto name = m_inner.processName(pid);
        // Calling an empty std::function throws, and most tests leave this one unset.
        if (afterNameRead)
            afterNameRead(pid);
        return name;
    }
    bool belongsToMachine(Pid pid) const override { return m_inner.belongsToMachine(pid); }

    // Runs after each live name read: a process can quit right after a caller checked that
    // it is still the one listed, and before the caller acts on it.
    std::function<void(Pid)> afterNameRead;

private:
    ProcessTable& m_inner;
    std::function<void()> m_before;
};

// Acts just before a program starts; the start itself still goes ahead through the wrapped
// launcher.
class LaunchHook : public ProgramLauncher {
public:
    LaunchHook(ProgramLauncher& inner, std::function<void()> before) : m_inner(inner), m_before(std::move(before)) {}
    Result<std::uint32_t> startDetached(const LaunchSpec& spec) override
    {
        m_before();
        return m_inner.startDetached(spec);
    }

private:
    ProgramLauncher& m_inner;
    std::function<void()> m_before;
};

}  // namespace

// Runs the real page on fake tools whose state changes with each command, so a test can compare
// the machine before, during and after a session. init() renews everything for each test and each
// data row.
class TestGamingSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformBuilder> m_fakes;
    std::unique_ptr<ScopedPlatform> m_scope;
    // m_plan is the GUID of the active plan. m_tcp holds the auto-tuning level and the
    // receive-side scaling state with one blank between them, such as "experimental disabled".
    std::string m_plan, m_tcp;
    QList<Json> m_on_disk;  // the session file as each command found it
    std::function<void()> m_beforeToolRead;  // called as a tool is asked for the plan or the TCP settings

    // The page's store writes to this name under the base folder that initTestCase() sets.
    QString sessionFile() const { return m_dir.filePath("zaruza_gaming_session.json"); }

    FakePlatformBuilder& fakes() { return *m_fakes; }

    // Stores a null value when there is no readable file, so the list keeps one entry per command
    // and its indexes stay in step with the commands.
    void noteDisk() { m_on_disk << read_json_file(sessionFile()).value_or(Json()); }

    // Tools that keep their state and note the session file at every call.
    void scriptTools()
    {
        // Both values differ from what a session sets, so a switch that did not happen cannot look
        // like one that did.
        m_plan = kPlan;
        m_tcp = "experimental disabled";
        auto& run = fakes().commands();
        // The disk is noted before the hook runs, so the entry shows the file as the command found
        // it, even when the hook then makes it unwritable.
        run.on({"powercfg", "/getactivescheme"}, FakeCommandRunner::Handler([this](const CommandSpec&) {
                   noteDisk();
                   if (m_beforeToolRead)
                       m_beforeToolRead();
                   return Result<CommandRun>(
                       FakeCommandRunner::output("Power Scheme GUID: " + m_plan + "  (Balanced)\r\n"));
               }));
        run.on({"powercfg", "/setactive"}, FakeCommandRunner::Handler([this](const CommandSpec& spec) {
                   noteDisk();
                   // The session asks for the alias SCHEME_MIN and a restore names a GUID. The
                   // alias is mapped to kHigh because the tool reports plans by GUID only.
                   m_plan = spec.args[1] == "SCHEME_MIN" ? kHigh : spec.args[1];
                   return Result<CommandRun>(FakeCommandRunner::output(""));
               }));
        run.on({"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::Handler([this](const CommandSpec&) {
                   noteDisk();
                   if (m_beforeToolRead)
                       m_beforeToolRead();
                   // Splits the pair at its blank: for "experimental disabled" the cut is 12, the
                   // level is "experimental" and the rest from 13 is "disabled".
                   const auto cut = m_tcp.find(' ');
                   return Result<CommandRun>(FakeCommandRunner::output(
                       "Receive-Side Scaling State          : " + m_tcp.substr(cut + 1)
                       + "\r\nReceive Window Auto-Tuning Level    : " + m_tcp.substr(0, cut) + "\r\n"));
               }));
        run.on({"netsh", "interface", "tcp", "set", "global"},
               FakeCommandRunner::Handler([this](const CommandSpec& spec) {
                   noteDisk();
                   // Cuts the prefixes "autotuninglevel=" (16 characters) and "rss=" (4) from the
                   // last two arguments, so "autotuninglevel=normal rss=enabled" is kept as
                   // "normal enabled".
                   m_tcp = spec.args[4].substr(16) + " " + spec.args[5].substr(4);
                   return Result<CommandRun>(FakeCommandRunner::output("Ok.\r\n"));
               }));
    }

    // The boost page must outlive the returned page, which keeps its address. A left record has to
    // be on disk before this call for the page to offer its restore from the beginning.
    std::unique_ptr<GamingModePage> makePage(BoostPage& boost)
    {
        // Extreme ticks all six options, so a test that wants fewer changes the profile or the
        // rows afterwards. With the automatic scan off, no game is selected until the test does
        // it.
        Settings settings(Json{{"language", "eng"}, {"gaming_profile", "extreme"}, {"auto_game_scan", false}});
        auto page = std::make_unique<GamingModePage>(&boost, settings);
        page->apply(THEMES().light, TEXTS().at("eng"));
        return page;
    }

    // Replaces the shared dialog hook and leaves it set. That does no harm to later tests, because
    // the lambda captures nothing and each use sets it again.
    void chooseGame(GamingModePage& page)
    {
        GamingModePage::open_file_dialog() = [](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(kGame);
        };
        page._choose_game();
        // In a helper a failed comparison returns from the helper only: the test is marked as
        // failed but goes on.
        QCOMPARE(page.target_exe, QString::fromStdString(kGame));
    }

    // Saves through the application's own store, so the record reaches the place and the form in
    // which a page looks for it.
    void writeRecord(const Json& record) { QVERIFY(GamingSessionStore().save(record)); }

    // The game as it runs once started: pid 50000, listed with its name and creation time.
    static constexpr double kGameStarted = 1700000100.0;
    // Pid, name, path and creation time are all filled in because the raise and the restore
    // compare them; a test changes one of them to get a process that is not the recorded game.
    static FakeProcess runningGame(std::uint32_t priorityClass = priority::Normal)
    {
        FakeProcess game;
        game.info.pid = 50000;
        game.info.name = "nebula.exe";
        game.info.exe = kGame;
        game.info.createTime = kGameStarted;
        game.priorityClass = priorityClass;
        return game;
    }

    // A minimal session whose game the watch has seen running and which has then quit; the
    // watch has not looked since.
    void startAndSeeTheGameGo(GamingModePage& page)
    {
        chooseGame(page);
        // Minimal includes priority, so the first tick also raises the game.
        page._apply_profile("minimal");
        page.start_btn->click();
        fakes().processes().add(runningGame());
        // The watch has to see the game once before it goes: a game that was never seen is not
        // counted as missing, and the session would not end by itself.
        page._tick();
        fakes().processes().end(50000);
    }

    // Every command run so far, each as one line.
    QStringList ranCommands() const
    {
        // Arguments are joined by single blanks, giving lines such as "powercfg /getactivescheme"
        // that tests compare whole.
        QStringList lines;
        for (const auto& spec : m_fakes->commands().calls()) {
            std::string line = spec.program;
            for (const auto& a : spec.args)
                line += " " + a;
            lines << QString::fromStdString(line);
        }
        return lines;
    }

    // Writes a record left in "preparing" (the raised game is pid 50000) and restores it with
    // the start button of a new page; absent when the page did not offer the restore.
    std::unique_ptr<GamingModePage> restoreLeftRecord(BoostPage& boost, const Json& actions, const Json& closedApps)
    {
        // The priority fields describe runningGame() exactly, so a recorded priority can be put
        // back if the test adds that process.
        writeRecord(Json{{"version", "1.0"},
                         {"state", "preparing"},
                         {"target", kGame},
                         {"priority_pid", 50000},
                         {"priority_created", kGameStarted},
                         {"priority_name", "nebula.exe"},
                         {"actions", actions},
                         {"closed_apps", closedApps}});
        auto page = makePage(boost);
        // "preparing" marks a session that never became active, so the page must offer a recovery
        // without counting the session as running.
        if (!page->needs_recovery() || page->is_active() || page->start_btn->text() != u"RESTORE SESSION")
            return nullptr;
        // Drops the calls made so far, so ranCommands() afterwards lists what the restore ran and
        // nothing else.
        fakes().commands().clearCalls();
        page->start_btn->click();
        return page;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Keeps the session file out of the user's real folder; it has to be set before the first
        // page or record is made.
        set_base_for_testing(m_dir.path());
    }

    void init()
    {
        m_fakes = std::make_unique<FakePlatformBuilder>();
        m_fakes->clock().setWallClock(1700000000.0);
        m_fakes->clock().setMonotonic(1000.0);
        m_fakes->files().addFileOfSize(kGame, 1024);
        // A restore starts a closed app only if its file is still there, so Spotify needs one as
        // well as the game.
        m_fakes->files().addFileOfSize(kSpotify, 1024);
        // Holds a second setting beside the GPU preference, so a test sees whether the session
        // keeps the text it does not own.
        m_fakes->registry().seed(Hive::CurrentUser, kGpuKey, kGame,
                                 RegValue::string("SwapEffectUpgradeEnable=1;GpuPreference=1;"));
        FakeProcess spotify;
        spotify.info.pid = 300;
        spotify.info.name = "Spotify.exe";
        spotify.info.exe = kSpotify;
        // The arguments matter: the record must keep them, so that the restore starts the app the
        // way it had been started.
        spotify.info.cmdline = std::vector<std::string>{kSpotify, "--autostart", "--minimized"};
        spotify.info.createTime = 1699990000.0;
        m_fakes->processes().add(spotify);
        // The fakes stay connected to the installed platform: scripts, processes and files added
        // later still take effect, as scriptTools() below relies on.
        m_scope = std::make_unique<ScopedPlatform>(m_fakes->build());
        m_on_disk.clear();
        // The previous test's hook refers to that test's local variables, which are gone by now.
        m_beforeToolRead = nullptr;
        scriptTools();
    }

    void cleanup()
    {
        // Taken down before the next init() replaces the fakes it was built from.
        m_scope.reset();
        // Some tests end with a record on disk, and the next page would take it for a crashed
        // session.
        QFile::remove(sessionFile());
    }

    // One session with all six options, from the start button to its automatic end: originals
    // saved first, the changes made, the game raised, then everything put back after the game has
    // gone.
    void wholeSession()
    {
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->start_btn->click();

        // Every original reached the disk before its change.
        QCOMPARE(m_on_disk.size(), 4);  // read plan, switch plan, read TCP, set TCP
        // Taken as the switch command arrived: the original is already on disk with "applied"
        // still false, which is what a crash at this moment would leave for the recovery.
        QCOMPARE(m_on_disk[1]["actions"]["cpu"], (Json{{"applied", false}, {"original", kPlan}}));
        QCOMPARE(m_on_disk[3]["actions"]["network"],
                 (Json{{"applied", false}, {"original", Json::array({"experimental", "disabled"})}}));
        // The GPU step runs between the plan and the TCP settings and calls no tool, so its entry
        // is looked up in the file that the last command found.
        QCOMPARE(m_on_disk[3]["actions"]["gpu"]["original"], Json("SwapEffectUpgradeEnable=1;GpuPreference=1;"));

        const Json onDisk = read_json_file(sessionFile()).value();
        QCOMPARE(onDisk["state"], Json("active"));
        // The pid reported by the launcher is saved although no such process is listed yet.
        QCOMPARE(onDisk["game_pid"], Json(50000));
        QCOMPARE(onDisk["selected"], Json::array({"cpu", "gpu", "priority", "apps", "memory", "network"}));
        // The app's name is stored in lower case, while path and command line keep their spelling
        // for the relaunch.
        QCOMPARE(onDisk["closed_apps"],
                 Json::array({Json{{"exe", kSpotify},
                                   {"cmdline", Json::array({kSpotify, "--autostart", "--minimized"})},
                                   {"name", "spotify.exe"}}}));
        // The entries are read in stored order, which shows the order in which the steps ran.
        // Priority is absent because it waits for the watch to see the game.
        QStringList keys;
        for (const auto& [k, v] : onDisk["actions"].items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys, (QStringList{"cpu", "gpu", "memory", "network", "apps"}));
        QCOMPARE(m_plan, kHigh);
        QCOMPARE(m_tcp, std::string("normal enabled"));
        // The preference is replaced by 2 and moved to the front; the other setting in the same
        // value survives.
        QCOMPARE(fakes().registry().query(Hive::CurrentUser, kGpuKey, kGame)->text,
                 std::string("GpuPreference=2;SwapEffectUpgradeEnable=1;"));
        QVERIFY(!fakes().processes().find(300));
        // At this point only the game has been started; Spotify is started again by the restore.
        const auto starts = fakes().launcher().starts();
        QCOMPARE(starts.size(), std::size_t(1));
        QCOMPARE(starts[0].program, kGame);
        // The working directory is the game's own folder, not that of the test program.
        QCOMPARE(starts[0].workingDirectory, std::string("C:\\Games\\Nebula"));
        QVERIFY(starts[0].newProcessGroup);
        QCOMPARE(page->views->currentIndex(), 1);
        QVERIFY(page->timer->isActive());
        QCOMPARE(page->active_game->text(), QStringLiteral("nebula"));
        QVERIFY(page->active_details->text().startsWith(QStringLiteral("✓ Piano High Performance attivo.\n✓ ")));

        // The game appears (case and slashes differ) and is raised once.
        FakeProcess game = runningGame();
        // The path differs from kGame in case and slashes only, so the watch has to compare paths
        // without regard to either.
        game.info.exe = "c:/games/nebula/NEBULA.exe";
        fakes().processes().add(game);
        page->_tick();
        page->_tick();
        QCOMPARE(fakes().processes().find(50000)->priorityClass, priority::AboveNormal);
        const Json raised = read_json_file(sessionFile()).value();
        QCOMPARE(raised["priority_pid"], Json(50000));
        // The original is still Normal after two ticks. A second raise would have read AboveNormal
        // and saved the session's own value as the original.
        QCOMPARE(
            raised["actions"]["priority"],
            (Json{{"applied", true}, {"message", "Priorità Above Normal applicata."}, {"original", priority::Normal}}));

        // Gone: 15 s after the first tick that misses it, the session is restored.
        fakes().processes().end(50000);
        page->_tick();
        fakes().clock().advance(14.9);
        // The game was first missed at 1000.0, so this is 14.9 s and too early. At 1015.0 the
        // difference is exactly 15 s, which already ends the session.
        fakes().clock().setMonotonic(1014.9);
        page->_tick();
        QVERIFY(page->is_active());
        fakes().clock().setMonotonic(1015.0);
        page->_tick();
        QVERIFY(!page->is_active());
        QVERIFY(!QFile::exists(sessionFile()));
        QCOMPARE(m_plan, kPlan);
        QCOMPARE(m_tcp, std::string("experimental disabled"));
        QCOMPARE(fakes().registry().query(Hive::CurrentUser, kGpuKey, kGame)->text,
                 std::string("SwapEffectUpgradeEnable=1;GpuPreference=1;"));
        const auto relaunched = fakes().launcher().starts();
        // The second start is Spotify's, made by the restore; the first is the game's.
        QCOMPARE(relaunched.size(), std::size_t(2));
        // The whole recorded command line comes back, and the app runs in its own folder.
        QCOMPARE(relaunched[1].argv, (std::vector<std::string>{kSpotify, "--autostart", "--minimized"}));
        QCOMPARE(relaunched[1].workingDirectory, std::string("C:\\Users\\tester\\AppData\\Roaming\\Spotify"));
        QCOMPARE(page->views->currentIndex(), 0);
        QVERIFY(!page->timer->isActive());
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QCOMPARE(page->start_btn->text(), QStringLiteral("START GAMING MODE"));
    }

    // A game that quits and starts again (a launcher restart, an update) is watched anew: the
    // session ends 15 s after its last disappearance, not after its first.
    void gameThatComesBackIsWatchedAnew()
    {
        // Times on the fake clock: missed at 1000, back at 1012, missed again at 1020, ended at
        // 1035.
        BoostPage boost;
        auto page = makePage(boost);
        startAndSeeTheGameGo(*page);
        page->_tick();  // missing since 1000
        fakes().clock().setMonotonic(1010.0);
        page->_tick();
        FakeProcess again = runningGame();
        // A new pid, as a restarted game has: the watch must recognise the game by its path and
        // not by the pid it saw first.
        again.info.pid = 50001;
        fakes().processes().add(again);
        fakes().clock().setMonotonic(1012.0);
        // Seeing the game clears the count. If the old one were kept, the tick at 1020 would find
        // 20 s since 1000 and end the session at once.
        page->_tick();
        fakes().processes().end(50001);
        fakes().clock().setMonotonic(1020.0);
        page->_tick();  // missing since 1020
        fakes().clock().setMonotonic(1034.9);
        page->_tick();
        QVERIFY(page->is_active());
        fakes().clock().setMonotonic(1035.0);
        page->_tick();
        QVERIFY(!page->is_active());
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
    }

    // A process list that cannot be read tells nothing of the game: however long it fails,
    // the session goes on, and the 15 s count starts at the first listing without the game.
    void unreadableProcessListEndsNoSession()
    {
        BoostPage boost;
        auto page = makePage(boost);
        startAndSeeTheGameGo(*page);
        // 1015 and 1030 lie 15 s and more after the first failed listing. A watch that took a
        // failure for an absent game would end the session there.
        for (const double at : {1000.0, 1010.0, 1015.0, 1030.0}) {
            fakes().clock().setMonotonic(at);
            // Fails a single listing, so it has to be set again before each tick.
            fakes().processes().failNextSnapshot(Error::osError("the process list cannot be read"));
            page->_tick();
            QVERIFY2(page->is_active(), qPrintable(QString::number(at)));
        }
        fakes().clock().setMonotonic(1031.0);
        page->_tick();  // missing since 1031
        // 14.9 s after the first good listing at 1031; the full 15 s are reached at 1046.
        fakes().clock().setMonotonic(1045.9);
        page->_tick();
        QVERIFY(page->is_active());
        fakes().clock().setMonotonic(1046.0);
        page->_tick();
        QVERIFY(!page->is_active());
    }

    // A new session in the same window knows nothing of the last one's game: until its own
    // game shows, it never ends by itself.
    void nextSessionWaitsForItsOwnGame()
    {
        // The first session leaves a game that was seen and has been missing since 1000. If the
        // next session kept either fact, its tick at 1030 would find 30 s and end it.
        BoostPage boost;
        auto page = makePage(boost);
        startAndSeeTheGameGo(*page);
        page->_tick();
        page->end_btn->click();
        // Ended by hand before the 15 s were up, so the window is free for the next session.
        QVERIFY(!page->record);

        page->start_btn->click();
        QVERIFY(page->is_active());
        fakes().clock().setMonotonic(1030.0);
        page->_tick();
        QVERIFY(page->is_active());
        page->end_btn->click();
    }

    // The session file turns unwritable just as a step reads what it is about to change: the
    // step changes nothing, since its original could not reach the disk.
    void noChangeBeforeItsOriginalIsSaved_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* step : {"cpu", "gpu", "network", "apps", "priority"})
            QTest::newRow(step) << step;
    }

    // One step is ticked at a time, and file writes are refused from the moment that step reads
    // its original. The test then collects every kind of change the fakes saw and expects none.
    void noChangeBeforeItsOriginalIsSaved()
    {
        QFETCH(QString, step);
        // Filling the optional starts the refusal and resetting it lifts it, so its time span is
        // set by hand.
        std::optional<FileWritesRefused> refused;
        // Building the page and choosing the game may read through the same hooks; nothing is
        // refused until the start is pressed.
        bool armed = false;
        // Makes a hook for one step. The name is captured by value, because the parameter is gone
        // when the hook runs; the rest are locals of the test. The check on refused keeps a second
        // read from starting the refusal again.
        const auto refuseAt = [&](const char* name) {
            return [&, name] {
                if (armed && step == QLatin1String(name) && !refused)
                    refused.emplace();
            };
        };
        // Both tools share this hook. Only the ticked step reaches its tool, so only the call with
        // that step's name has an effect.
        m_beforeToolRead = [&] {
            refuseAt("cpu")();
            refuseAt("network")();
        };
        // A second platform on the same fakes, where two parts are replaced by hooks. What passes
        // through them still lands in the fakes that the checks below read.
        auto platform = fakes().buildMutable();
        platform->registry = std::make_shared<RegistryReadHook>(fakes().registry(), refuseAt("gpu"));
        platform->processes = std::make_shared<ProcessListingHook>(fakes().processes(), [&] {
            refuseAt("apps")();
            refuseAt("priority")();
        });
        // Covers the platform installed by init() for this test only; it is declared before the
        // page and so outlives it.
        ScopedPlatform scope(platform);
        fakes().processes().add(runningGame());

        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->_apply_profile("custom");
        // Sets every row, so the one under test is ticked and any other is cleared whatever the
        // profile left.
        for (const auto& [key, row] : page->options)
            row->setChecked(key == step);
        armed = true;
        page->start_btn->click();
        // Lifted before the checks and before the session below is ended, which has to remove the
        // file.
        refused.reset();
        // The priority row makes no demand on the status line; what counts for it is that no class
        // was changed.
        QVERIFY2(step == u"priority" || page->status->text().startsWith("The gaming session file could not be written"),
                 qPrintable(page->status->text()));

        QStringList changes;
        for (const QString& line : ranCommands())
            if (line.contains(" set ") || line.contains("/setactive"))
                changes << line;
        for (const auto& write : fakes().registry().writes())
            changes << QString::fromStdString("registry " + write.name);
        // rfind() with position 0 matches only at the beginning, so it picks the calls that start
        // with these words and passes over opens and reads.
        for (const auto& call : fakes().processes().calls())
            if (call.rfind("terminate", 0) == 0 || call.rfind("setPriority", 0) == 0)
                changes << QString::fromStdString(call);
        QCOMPARE(changes, QStringList{});
        QCOMPARE(fakes().processes().find(50000)->priorityClass, priority::Normal);
        QVERIFY(fakes().processes().isAlive(300));
        // A session that did start is ended here, so its record does not outlive the test.
        if (page->record)
            page->end_btn->click();
    }

    // A game that cannot be started, or a session file that cannot be written once it started:
    // the session goes no further and every change is undone.
    void launchOrLastSaveFailingUndoesTheSession_data()
    {
        QTest::addColumn<bool>("launchFails");
        QTest::addColumn<QString>("status");
        QTest::newRow("the game cannot be started")
            << true << "The game could not be launched: the file is locked. Restoring settings.";
        QTest::newRow("the file cannot be written after the launch")
            << false << "The gaming session file could not be written: ";
    }

    // Both failures come after all machine changes were made, so the checks cover the complete
    // undo: plan, TCP settings and GPU value, and a page back on its first view.
    void launchOrLastSaveFailingUndoesTheSession()
    {
        QFETCH(bool, launchFails);
        QFETCH(QString, status);
        std::optional<FileWritesRefused> refused;
        auto platform = fakes().buildMutable();
        // The refusal begins at the launch itself. All earlier saves succeed, and the first one to
        // fail is the save that follows the game's start.
        platform->launcher = std::make_shared<LaunchHook>(fakes().launcher(), [&] {
            if (!launchFails)
                refused.emplace();
        });
        ScopedPlatform scope(platform);
        if (launchFails)
            fakes().launcher().failStarts(Error::accessDenied("the file is locked"));
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->start_btn->click();
        // Lifted only after the click, so the undo ran while the file could still not be written.
        refused.reset();
        // Only the beginning is compared, because the system's own reason follows in the case of
        // the file.
        QVERIFY2(page->status->text().startsWith(status), qPrintable(page->status->text()));
        QVERIFY(!page->record);
        QVERIFY(!page->timer->isActive());
        QCOMPARE(page->views->currentIndex(), 0);
        QCOMPARE(m_plan, kPlan);
        QCOMPARE(m_tcp, std::string("experimental disabled"));
        QCOMPARE(fakes().registry().query(Hive::CurrentUser, kGpuKey, kGame)->text,
                 std::string("SwapEffectUpgradeEnable=1;GpuPreference=1;"));
    }

    // A step that cannot read what it would change changes nothing; the session goes on.
    void stepWithoutItsOriginalChangesNothing_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* step : {"cpu", "gpu", "network"})
            QTest::newRow(step) << step;
    }

    // The session starts although the ticked step failed. Its entry stays "applied": false, and
    // neither the start nor the end may write anything, since there is no original to put back.
    void stepWithoutItsOriginalChangesNothing()
    {
        QFETCH(QString, step);
        // These scripts take the place of the ones from init(): the tools answer with an error
        // text and exit code 1 instead of the current settings.
        fakes().commands().on({"powercfg", "/getactivescheme"}, FakeCommandRunner::output("Access denied.", "", 1));
        fakes().commands().on({"netsh", "interface", "tcp", "show", "global"},
                              FakeCommandRunner::output("Access denied.", "", 1));
        fakes().registry().seed(Hive::CurrentUser, kGpuKey, kGame, RegValue::dword(2));  // not text
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->_apply_profile("custom");
        // One step alone, so every change found below would be that step's.
        for (const auto& [key, row] : page->options)
            row->setChecked(key == step);
        page->start_btn->click();
        QVERIFY(page->is_active());
        const Json entry = page->record->at("actions").at(step.toStdString());
        // The default is true, so an entry without the field fails too.
        QCOMPARE(entry.value("applied", true), false);
        // Picks the commands that change something: "netsh ... set ..." and "powercfg /setactive".
        // The blanks round "set" keep other words from matching.
        QStringList changes = ranCommands().filter(QRegularExpression(" set |/setactive"));
        for (const auto& write : fakes().registry().writes())
            changes << QString::fromStdString("registry " + write.name);
        QCOMPARE(changes, QStringList{});
        page->end_btn->click();
        QVERIFY(!page->record);
        // Repeated after the end, because a restore that guessed an original would show up only
        // now.
        QCOMPARE(ranCommands().filter(QRegularExpression(" set |/setactive")), QStringList{});
    }

    // A game file that is gone by the start: nothing is changed and no session starts.
    void startNeedsTheGameFile()
    {
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        // Removed after the choice, so the check has to be made at the start and not only when the
        // game is picked.
        QVERIFY(fakes().files().removeFile(kGame).ok());
        page->start_btn->click();
        QVERIFY(!page->record);
        // Not even a reading command ran: the file is checked before the first step.
        QVERIFY(fakes().commands().calls().empty());
        QVERIFY(fakes().launcher().starts().empty());
        QVERIFY(!QFile::exists(sessionFile()));
    }

    // Without priority ticked, the game keeps its priority.
    void priorityLeftAloneUnlessTicked()
    {
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->_apply_profile("minimal");
        // Cleared after the profile is applied, which would otherwise tick it again.
        page->option("priority")->setChecked(false);
        page->start_btn->click();
        fakes().processes().add(runningGame());
        page->_tick();
        QVERIFY(page->is_active());
        QCOMPARE(fakes().processes().find(50000)->priorityClass, priority::Normal);
        // No entry at all, so a restore has no priority to put back either.
        QVERIFY(!page->record->at("actions").contains("priority"));
        page->end_btn->click();
    }

    void watchTexts_data()
    {
        QTest::addColumn<double>("startedOffset");  // started_at relative to now; NaN: missing
        QTest::addColumn<QString>("elapsed");
        // 3725.9 s is 1 h (3600), 2 min (120) and 5 s; the fraction is cut off, not rounded up.
        QTest::newRow("one hour two minutes five") << -3725.9 << "01:02:05";
        // 360000 / 3600 is 100: the hours neither wrap at a day nor stop at two digits.
        QTest::newRow("a hundred hours") << -360000.0 << "100:00:00";
        // A wall clock set back gives a negative span, which is shown as zero.
        QTest::newRow("started in the future") << 50.0 << "00:00:00";
        QTest::newRow("no start time") << qQNaN() << "00:00:00";
    }

    void watchTexts()
    {
        QFETCH(double, startedOffset);
        QFETCH(QString, elapsed);
        // A record with no more than a state and a target is enough for the page to take up the
        // watch.
        Json record{{"state", "active"}, {"target", kGame}};
        // For NaN the key is left out altogether, which is the case the row stands for.
        if (!qIsNaN(startedOffset))
            record["started_at"] = 1700000000.0 + startedOffset;
        writeRecord(record);
        BoostPage boost;
        auto page = makePage(boost);
        // The figures arrive as CPU, RAM and GPU but are shown as CPU, GPU, RAM. The missing GPU
        // figure appears as a dash, and the 50 in none of the three.
        page->update_metrics(MetricsSample{37, 81, std::nullopt, 50});
        page->_tick();
        QCOMPARE(page->active_time->text(), elapsed);
        QStringList figures;
        for (const auto& [key, pair] : page->metric_labels)
            figures << key + "=" + pair.second->text();
        QCOMPARE(figures, (QStringList{"CPU=37%", "GPU=—", "RAM=81%"}));
        // An empty sample has to clear the old figures, so 37% may not stay on the page.
        page->update_metrics(MetricsSample{});
        page->_tick();
        QCOMPARE(page->metric_labels[0].second.second->text(), QStringLiteral("—"));
        // Never seen: the session never ends by itself.
        fakes().clock().setMonotonic(5000.0);
        // 4000 s after the page was made, far beyond the 15 s, but no tick has ever seen the game.
        page->_tick();
        QVERIFY(page->is_active());
        // Drops the page's session without a restore; cleanup() deletes the file.
        page->record.reset();
    }

    void recoveryFromEveryStep_data()
    {
        QTest::addColumn<QByteArray>("actions");  // the record's "actions"
        QTest::addColumn<QByteArray>("closedApps");
        QTest::addColumn<QStringList>("commands");  // commands the restore runs
        QTest::addColumn<QString>("gpuValue");  // the GPU value afterwards ("-" deleted)
        QTest::addColumn<int>("relaunches");
        QTest::addColumn<uint>("gamePriority");  // the raised game's class afterwards

        // The value init() puts into the registry. A row that expects it says that the restore
        // left the GPU setting alone.
        const QString kept = "SwapEffectUpgradeEnable=1;GpuPreference=1;";
        // The class the game runs with before the restore. It stays unless the record holds a
        // usable priority entry.
        const uint raised = priority::AboveNormal;
        QTest::newRow("1 record only") << QByteArray("{}") << QByteArray("[]") << QStringList{} << kept << 0 << raised;
        // Not applied, but with a message: the step was finished and had failed. The restore does
        // not even ask for the current plan, unlike for an entry without a message in
        // provisionalEntries().
        QTest::newRow("3 cpu failed") << QByteArray(
            R"({"cpu": {"applied": false, "message": "denied", "original": "11111111-2222-3333-4444-555555555555"}})")
                                      << QByteArray("[]") << QStringList{} << kept << 0 << raised;
        // An applied entry is put back without a look at the present value: the registry holds the
        // kept text here, and it is still overwritten.
        QTest::newRow("5 gpu applied") << QByteArray(
            R"({"gpu": {"applied": true, "message": "ok", "original": "GpuPreference=0;"}})")
                                       << QByteArray("[]") << QStringList{} << "GpuPreference=0;" << 0 << raised;
        // Applied as well, so the settings are written without a "show" before it.
        QTest::newRow("8 network applied")
            << QByteArray(R"({"network": {"applied": true, "message": "ok", "original": ["disabled", "disabled"]}})")
            << QByteArray("[]") << QStringList{"netsh interface tcp set global autotuninglevel=disabled rss=disabled"}
            << kept << 0 << raised;
        QTest::newRow("9 apps closed") << QByteArray(
            "{}") << QByteArray(R"([{"exe": "C:\\Apps\\OneDrive.exe", "cmdline": [], "name": "onedrive.exe"}])")
                                       << QStringList{} << kept << 1 << raised;
        // This program gets no file in the test, so there is nothing to start.
        QTest::newRow("a closed app no longer installed")
            << QByteArray("{}")
            << QByteArray(R"([{"exe": "C:\\Apps\\Dropbox.exe", "cmdline": [], "name": "dropbox.exe"}])")
            << QStringList{} << kept << 0 << raised;
        // 64 is the number of the Idle class, so the raised game has to end up there and not at
        // Normal.
        QTest::newRow("13 priority raised")
            << QByteArray(R"({"priority": {"applied": true, "message": "ok", "original": 64}})") << QByteArray("[]")
            << QStringList{} << kept << 0 << uint(priority::Idle);
        // The plan is no GUID, the first TCP value is more than one word, and the GPU value is no
        // text. Of the apps, the first is started as itself without its stored command line, the
        // second has a path that does not match its name, and the last two are no app entries. One
        // start remains.
        QTest::newRow("tampered values skip their step alone")
            << QByteArray(R"({"cpu": {"applied": true, "message": "", "original": "scheme & del x"},
                              "network": {"applied": true, "message": "", "original": ["normal rss=disabled", "enabled"]},
                              "gpu": {"applied": true, "message": "", "original": 5}})")
            << QByteArray(
                   R"([{"exe": "C:\\Apps\\OneDrive.exe", "cmdline": ["C:\\Windows\\cmd.exe", "/c", "x"], "name": "onedrive.exe"},
                              {"exe": "C:\\Windows\\cmd.exe", "cmdline": [], "name": "onedrive.exe"}, 7, {"exe": 3}])")
            << QStringList{} << kept << 1 << raised;
        // The GUID's last group has 11 characters instead of 12. The plan is skipped, and the TCP
        // settings beside it are still put back.
        QTest::newRow("a tampered plan beside good TCP settings")
            << QByteArray(
                   R"({"cpu": {"applied": true, "message": "", "original": "381b4222-f694-41f0-9685-ff5bb260df2"},
                              "network": {"applied": true, "message": "", "original": ["normal", "enabled"]}})")
            << QByteArray("[]") << QStringList{"netsh interface tcp set global autotuninglevel=normal rss=enabled"}
            << kept << 0 << raised;
        // Only a whole GUID reaches powercfg: not one with a line feed, a blank or a NUL about it.
        QTest::newRow("a plan GUID with a final line feed") << QByteArray(
            R"({"cpu": {"applied": true, "message": "", "original": "381b4222-f694-41f0-9685-ff5bb260df2e\n"}})")
                                                            << QByteArray("[]") << QStringList{} << kept << 0 << raised;
        // The blank stands inside the JSON text, so it reaches the check as it is.
        QTest::newRow("a plan GUID after a blank") << QByteArray(
            R"({"cpu": {"applied": true, "message": "", "original": " 381b4222-f694-41f0-9685-ff5bb260df2e"}})")
                                                   << QByteArray("[]") << QStringList{} << kept << 0 << raised;
        // A comparison that stops at the NUL would take this for a complete GUID, so the full
        // length has to be checked.
        QTest::newRow("a plan GUID with a trailing NUL") << QByteArray(
            R"({"cpu": {"applied": true, "message": "", "original": "381b4222-f694-41f0-9685-ff5bb260df2e\u0000"}})")
                                                         << QByteArray("[]") << QStringList{} << kept << 0 << raised;
        // 12345 is no priority class, so the game keeps its raised one while the plan is restored.
        QTest::newRow("an unknown priority class beside a good plan")
            << QByteArray(R"({"priority": {"applied": true, "message": "", "original": 12345},
                              "cpu": {"applied": true, "message": "", "original": "381b4222-f694-41f0-9685-ff5bb260df2e"}})")
            << QByteArray("[]") << QStringList{"powercfg /setactive 381b4222-f694-41f0-9685-ff5bb260df2e"} << kept << 0
            << raised;
    }

    // Restores each left record through a new page and compares every part of the machine, also
    // those that the record does not name. The file is removed even when some of its values were
    // skipped.
    void recoveryFromEveryStep()
    {
        QFETCH(QByteArray, actions);
        QFETCH(QByteArray, closedApps);
        QFETCH(QStringList, commands);
        QFETCH(QString, gpuValue);
        QFETCH(int, relaunches);
        QFETCH(uint, gamePriority);
        fakes().files().addFileOfSize("C:\\Apps\\OneDrive.exe", 10);
        // The file exists on purpose: that entry must be turned down for what it is and not
        // because the program is missing.
        fakes().files().addFileOfSize("C:\\Windows\\cmd.exe", 10);
        fakes().processes().add(runningGame(priority::AboveNormal));  // still running, raised
        BoostPage boost;
        const auto page =
            restoreLeftRecord(boost, Json::parse(actions.toStdString()), Json::parse(closedApps.toStdString()));
        QVERIFY(page);
        QCOMPARE(ranCommands(), commands);
        const auto value = fakes().registry().query(Hive::CurrentUser, kGpuKey, kGame);
        // An absent value is written as "-", so a deletion can be told from an empty text.
        QCOMPARE(value ? QString::fromStdString(value->text) : QStringLiteral("-"), gpuValue);
        const auto starts = fakes().launcher().starts();
        QCOMPARE(int(starts.size()), relaunches);
        // Always the app itself, whatever the stored command line names first.
        for (const auto& start : starts) {
            QCOMPARE(start.program, std::string("C:\\Apps\\OneDrive.exe"));
            // The first argument is checked as well, since it comes from the stored command line
            // while the program does not.
            QCOMPARE(start.argv.front(), start.program);
        }
        QCOMPARE(fakes().processes().find(50000)->priorityClass, std::uint32_t(gamePriority));
        QVERIFY(!QFile::exists(sessionFile()));
        QVERIFY(!page->record);
        QCOMPARE(page->start_btn->text(), QStringLiteral("START GAMING MODE"));
    }

    void provisionalEntries_data()
    {
        // An entry written ahead of its change, left by a crash: the restore puts the original
        // back only when the machine holds what the session would have set.
        QTest::addColumn<QString>("name");
        // JSON text, so "null" can stand for a value that did not exist before the session; the
        // original texts carry their own quotes.
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("before");  // the machine's value at the restore ("-": none)
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("commands");
        const QString other = "11111111-2222-3333-4444-555555555555";
        const QString gpu = "SwapEffectUpgradeEnable=1;GpuPreference=1;";
        const QString plan = QString::fromStdString(kPlan);
        // The tool reports the session's plan, so the switch had happened. The restore asks first
        // and then sets the original.
        QTest::newRow("plan switched") << "cpu" << QByteArray("\"" + other.toUtf8() + "\"")
                                       << QString::fromStdString(kHigh) << other
                                       << QStringList{"powercfg /getactivescheme", "powercfg /setactive " + other};
        // The plan is not the session's, so one question is all the restore runs.
        QTest::newRow("plan never switched") << "cpu" << QByteArray("\"" + other.toUtf8() + "\"") << plan << plan
                                             << QStringList{"powercfg /getactivescheme"};
        // The original is null and the value is the session's own, so it is deleted and not set to
        // an empty text.
        QTest::newRow("GPU value written where there was none") << "gpu" << QByteArray("null") << "GpuPreference=2;"
                                                                << "-" << QStringList{};
        // The value present is not what the session would have written; deleting it would lose a
        // setting made by someone else.
        QTest::newRow("GPU value never written where there was none")
            << "gpu" << QByteArray("null") << gpu << gpu << QStringList{};
        // The text present is exactly what the session makes of this original: preference 2 in
        // front, the other setting after it.
        QTest::newRow("GPU value written over one")
            << "gpu" << QByteArray("\"" + gpu.toUtf8() + "\"") << "GpuPreference=2;SwapEffectUpgradeEnable=1;" << gpu
            << QStringList{};
        // Neither the original nor the session's text, so it was written by something else and
        // stays.
        QTest::newRow("GPU value never written over one")
            << "gpu" << QByteArray("\"" + gpu.toUtf8() + "\"") << "GpuPreference=0;"
            << "GpuPreference=0;" << QStringList{};
        // "normal enabled" is the pair a session sets, so both settings go back to the originals.
        QTest::newRow("TCP settings set")
            << "network" << QByteArray(R"(["restricted", "enabled"])") << "normal enabled"
            << "restricted enabled"
            << QStringList{"netsh interface tcp show global",
                           "netsh interface tcp set global autotuninglevel=restricted rss=enabled"};
        QTest::newRow("TCP settings never set")
            << "network" << QByteArray(R"(["restricted", "enabled"])") << "experimental disabled"
            << "experimental disabled" << QStringList{"netsh interface tcp show global"};
        // AboveNormal is the class the session gives the game; any other class, such as High in
        // the next row, is left alone.
        QTest::newRow("priority raised") << "priority" << QByteArray("64") << QString::number(priority::AboveNormal)
                                         << QString::number(priority::Idle) << QStringList{};
        QTest::newRow("priority never raised") << "priority" << QByteArray("64") << QString::number(priority::High)
                                               << QString::number(priority::High) << QStringList{};
    }

    void provisionalEntries()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, original);
        QFETCH(QString, before);
        QFETCH(QStringList, commands);
        // The other rows run the game at Normal, which does not concern them.
        fakes().processes().add(runningGame(name == u"priority" ? before.toUInt() : priority::Normal));
        if (name == u"cpu")
            m_plan = before.toStdString();
        if (name == u"network")
            m_tcp = before.toStdString();
        if (name == u"gpu")
            fakes().registry().seed(Hive::CurrentUser, kGpuKey, kGame, RegValue::string(before.toStdString()));
        Json actions = Json::object();
        // Without a "message" the entry counts as written ahead and never completed, so the
        // restore has to look at the machine.
        actions[name.toStdString()] = Json{{"applied", false}, {"original", Json::parse(original.toStdString())}};
        BoostPage boost;
        const auto page = restoreLeftRecord(boost, actions, Json::array());
        QVERIFY(page);
        QCOMPARE(ranCommands(), commands);
        // Starts with the priority, which always has a process to read from, and is replaced by
        // the value that the row's step concerns.
        QString after = QString::number(fakes().processes().find(50000)->priorityClass);
        if (name == u"cpu")
            after = QString::fromStdString(m_plan);
        if (name == u"network")
            after = QString::fromStdString(m_tcp);
        if (name == u"gpu") {
            const auto value = fakes().registry().query(Hive::CurrentUser, kGpuKey, kGame);
            after = value ? QString::fromStdString(value->text) : QStringLiteral("-");
        }
        QTEST(after, "after");
        // Leaving a value alone is no failure, so the status is the same in all rows.
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QVERIFY(!QFile::exists(sessionFile()));
    }

    void scanAfterACrashLeftActiveRecord()
    {
        // A session left "active" by a crash is no running session: the first scan selects
        // the first game, and after the restore the start button starts a session with it.
        m_plan = kHigh;
        // The plan was applied, and the machine is on kHigh: this is what a session that died
        // while running leaves.
        writeRecord(Json{{"version", "1.0"},
                         {"state", "active"},
                         {"target", kGame},
                         {"actions", {{"cpu", {{"applied", true}, {"message", ""}, {"original", kPlan}}}}},
                         {"closed_apps", Json::array()}});
        BoostPage boost;
        auto page = makePage(boost);
        // Holds for the left record too, because its state says "active"; the scan below may not
        // take that for a session of its own.
        QVERIFY(page->is_active());
        // Hands over the result directly, so no scan has to run.
        page->_games_found({GameEntry{"Nebula", QString::fromStdString(kGame), "Steam", ""}});
        QCOMPARE(page->target_exe, QString::fromStdString(kGame));
        QCOMPARE(page->status->text(), QStringLiteral("1 games detected. Select a title and start the session."));
        // The scan must not turn the button back into a start, or a new session would take the
        // raised plan for the user's.
        QCOMPARE(page->start_btn->text(), QStringLiteral("RESTORE SESSION"));
        page->start_btn->click();
        QCOMPARE(m_plan, kPlan);
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        // The same button, now a start: it uses the game that the scan selected before the
        // restore.
        page->start_btn->click();
        QVERIFY2(page->is_active(), qPrintable(page->status->text()));
        QCOMPARE(page->views->currentIndex(), 1);
        page->end_btn->click();
        QVERIFY(!page->record);
    }

    void secondWindowAfterTheFirstDied()
    {
        // A window opened before another one's session crashed finds that session's record
        // when it starts one of its own: it offers the restore instead of writing over it
        // and taking the boosted values for originals.
        BoostPage boost;
        // Built while there is no record, so this window knows nothing of the session that the
        // other one starts.
        auto second = makePage(boost);
        chooseGame(*second);
        {
            auto first = makePage(boost);
            chooseGame(*first);
            first->start_btn->click();
            QVERIFY(first->is_active());
            // The second window does not follow the file; it finds the record only when its own
            // start is pressed.
            QVERIFY(!second->needs_recovery());
            // While the first window lives, its session counts as running, and the second is
            // neither allowed to start nor offered a restore.
            second->start_btn->click();
            QCOMPARE(second->status->text(), QStringLiteral("A Gaming session is running in another ZARUZA window."));
            QVERIFY(!second->record);
            first->timer->stop();
        }  // gone without a restore, as in a crash
        // Kept byte for byte, to show that the next click does not rewrite the record.
        const QByteArray left = readAll(sessionFile());
        second->start_btn->click();
        QVERIFY(!second->timer->isActive());
        QCOMPARE(second->views->currentIndex(), 0);
        QVERIFY(second->needs_recovery());
        QCOMPARE(second->status->text(), QStringLiteral("The previous session did not finish: press Restore session."));
        QCOMPARE(second->start_btn->text(), QStringLiteral("RESTORE SESSION"));
        QCOMPARE(readAll(sessionFile()), left);
        // The start only found the record. The plan is still the raised one until the user asks
        // for the restore.
        QCOMPARE(m_plan, kHigh);
        // The second press restores the originals that the dead window had saved.
        second->start_btn->click();
        QCOMPARE(m_plan, kPlan);
        QCOMPARE(m_tcp, std::string("experimental disabled"));
        QVERIFY(!QFile::exists(sessionFile()));
    }

    // A window that found a crashed session at its start and another window that restored it and
    // runs a session of its own: the first window's restore leaves that session alone while it
    // runs, and once it crashed too, undoes what the file holds now, not its own old copy.
    void restoreOfASessionAnotherWindowTookOver()
    {
        // A plan different from both kPlan and kHigh, so the end shows which record the restore
        // used.
        const std::string chosen = "11111111-2222-3333-4444-555555555555";
        m_plan = kHigh;
        writeRecord(Json{{"state", "active"},
                         {"target", kGame},
                         {"actions", {{"cpu", {{"applied", true}, {"message", ""}, {"original", kPlan}}}}}});
        BoostPage boost;
        // Both windows read the same left record, so each holds a copy with kPlan as the original.
        auto first = makePage(boost);
        auto second = makePage(boost);
        QVERIFY(first->needs_recovery());
        // The second window restores, which removes the file while the first still has its copy.
        second->start_btn->click();
        QCOMPARE(m_plan, kPlan);
        m_plan = chosen;  // by the user
        chooseGame(*second);
        second->_apply_profile("minimal");
        // This session records the user's new plan as its original, in the same file.
        second->start_btn->click();
        QVERIFY(second->is_active());
        QCOMPARE(m_plan, kHigh);

        // Acting on its old copy, the first window would set kPlan in the middle of the other's
        // session. It has to notice that the file is in use.
        first->start_btn->click();
        QCOMPARE(first->status->text(), QStringLiteral("A Gaming session is running in another ZARUZA window."));
        QVERIFY(second->is_active());
        QCOMPARE(m_plan, kHigh);

        second->timer->stop();
        second.reset();  // gone without a restore, as in a crash
        // The file now holds the second session with its original. Restoring the old copy would
        // give kPlan and lose the user's choice.
        first->start_btn->click();
        QCOMPARE(first->status->text(), QStringLiteral("Session ended: settings restored."));
        QCOMPARE(m_plan, chosen);
        QVERIFY(!QFile::exists(sessionFile()));
    }

    // The record is saved before anything is read or changed, so a refusal here stops the start
    // with no command run and nothing to undo.
    void saveFailureAtTheFirstSave()
    {
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        {
            // The block limits the refusal to the click.
            FileWritesRefused refused;
            page->start_btn->click();
        }
        QVERIFY(page->status->text().startsWith(QStringLiteral("The gaming session file could not be written: ")));
        QVERIFY(!page->record);
        QVERIFY(fakes().commands().calls().empty());
        QVERIFY(fakes().launcher().starts().empty());
        QCOMPARE(page->views->currentIndex(), 0);
    }

    void saveFailureLaterUndoesWhatWasApplied()
    {
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        // The file becomes unwritable while the plan is being switched.
        std::optional<FileWritesRefused> refused;
        // Scripts the session's switch alone; the undo names a GUID and is still answered by the
        // script from scriptTools().
        fakes().commands().on({"powercfg", "/setactive", "SCHEME_MIN"},
                              FakeCommandRunner::Handler([this, &refused](const CommandSpec&) {
                                  m_plan = kHigh;
                                  // The switch succeeds, but the save that would mark it as
                                  // applied fails.
                                  refused.emplace();
                                  return Result<CommandRun>(FakeCommandRunner::output(""));
                              }));
        page->start_btn->click();
        refused.reset();
        QCOMPARE(m_plan, kPlan);  // the applied switch was undone
        // Reading, switching and undoing are all that ran: no TCP command follows, so the later
        // steps never began.
        QCOMPARE(ranCommands(),
                 (QStringList{"powercfg /getactivescheme", "powercfg /setactive SCHEME_MIN",
                              "powercfg /setactive " + QString::fromStdString(kPlan)}));
        QVERIFY(fakes().launcher().starts().empty());
        QVERIFY(fakes().processes().find(300));  // no app was closed
        QVERIFY(page->status->text().startsWith(QStringLiteral("The gaming session file could not be written: ")));
        QCOMPARE(page->views->currentIndex(), 0);
        QVERIFY(!page->record);
    }

    void failingUndoIsNamed_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("named");
        QTest::newRow("cpu") << "cpu"
                             << "CPU";
        QTest::newRow("network") << "network"
                                 << "network";
        QTest::newRow("gpu") << "gpu"
                             << "GPU";
    }

    // The record is valid but every way to write it back is refused. The status must name the
    // setting, and the file goes all the same, so this failure is not offered for another restore.
    void failingUndoIsNamed()
    {
        QFETCH(QString, step);
        QFETCH(QString, named);
        // A usable original for each step; an invalid one would be skipped and not tried.
        const Json original = step == u"cpu" ? Json(kPlan)
            : step == u"network"             ? Json::array({"disabled", "disabled"})
                                             : Json("GpuPreference=0;");
        writeRecord(
            Json{{"state", "active"},
                 {"target", kGame},
                 {"actions", {{step.toStdString(), {{"applied", true}, {"message", ""}, {"original", original}}}}}});
        fakes().commands().on({"powercfg", "/setactive"}, FakeCommandRunner::output("Access denied.", "", 1));
        fakes().commands().on({"netsh", "interface", "tcp", "set", "global"},
                              FakeCommandRunner::output("Access denied.", "", 1));
        // Needed by the GPU row, whose original goes to the registry and not through a command.
        fakes().registry().failWrites(Error::accessDenied("the registry is read-only"));
        BoostPage boost;
        auto page = makePage(boost);
        // Closing the page restores a left session too, without a press of the button.
        page->shutdown();
        QCOMPARE(page->status->text(), "Session ended, but these could not be restored: " + named + ".");
        QVERIFY(!QFile::exists(sessionFile()));
    }

    // A scan can end after the session has begun. Its first game must not replace the target, or
    // the watch would wait for the wrong program.
    void lateScanNeverRetargets()
    {
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->_apply_profile("minimal");
        page->start_btn->click();
        QVERIFY(page->is_active());
        // The file exists, so the found game could have been selected.
        fakes().files().addFileOfSize("C:\\Games\\Other\\other.exe", 10);
        page->_games_found({GameEntry{"Other", "C:\\Games\\Other\\other.exe", "Steam", ""}});
        QCOMPARE(page->target_exe, QString::fromStdString(kGame));
        QCOMPARE(page->selected_game.name, QStringLiteral("nebula"));
        fakes().processes().add(runningGame());
        page->_tick();
        // The raise shows that the watch still follows the game the session was started with.
        QCOMPARE(fakes().processes().find(50000)->priorityClass, priority::AboveNormal);
        page->end_btn->click();
        QVERIFY(!page->record);
    }

    // On a simulated machine the listing shows other machines' apps and the host's too; on the
    // host no app may be ended at all. Such an app is never listed for the restore to start,
    // nor asked to end.
    void onlyAppsThatMayBeEndedAreClosed_data()
    {
        QTest::addColumn<bool>("ownApp");  // Spotify belongs to the machine
        QTest::newRow("another machine's app beside one of its own") << true;
        QTest::newRow("no app may be ended") << false;
    }
    void onlyAppsThatMayBeEndedAreClosed()
    {
        QFETCH(bool, ownApp);
        // Its file name is that of an app the session closes, so only its place outside the
        // machine protects it.
        const std::string other = "Z:\\tmp\\other machine\\C\\Users\\tester\\AppData\\Local\\OneDrive\\OneDrive.exe";
        fakes().files().addFileOfSize(other, 1024);
        FakeProcess oneDrive;
        oneDrive.info.pid = 200;  // listed first
        oneDrive.info.name = "OneDrive.exe";
        oneDrive.info.exe = other;
        oneDrive.info.createTime = 1699990000.0;
        oneDrive.outsideMachine = true;
        fakes().processes().add(oneDrive);
        // Spotify changes sides with the row: it may be ended in the first and not in the second.
        fakes().processes().update(300, [&](FakeProcess& p) { p.outsideMachine = !ownApp; });
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->start_btn->click();
        QVERIFY(page->is_active());

        QStringList calls;
        // A logged call reads "terminate 300", with the pid as its second word. Calls on the game
        // are left out.
        for (const auto& call : fakes().processes().calls())
            if (const QString line = QString::fromStdString(call); line.section(' ', 1, 1) != "50000")
                calls << line;
        // Both apps are opened, since the check is made on the opened process, but only the
        // machine's own is ended.
        QCOMPARE(calls,
                 ownApp ? (QStringList{"open 200", "open 300", "terminate 300"})
                        : (QStringList{"open 200", "open 300"}));
        QVERIFY(fakes().processes().isAlive(200));
        QCOMPARE(fakes().processes().isAlive(300), !ownApp);
        const Json record = read_json_file(sessionFile()).value();
        // The record must agree with what was ended: an app listed without having been closed
        // would be started a second time at the restore.
        QCOMPARE(record["closed_apps"].size(), ownApp ? 1u : 0u);
        if (ownApp)
            QCOMPARE(record["closed_apps"][0]["exe"], Json(kSpotify));
        page->end_btn->click();
        QVERIFY(!page->record);
        QCOMPARE(fakes().launcher().starts().size(), ownApp ? 2u : 1u);  // the game, and Spotify again
        for (const auto& start : fakes().launcher().starts())
            QVERIFY(start.program != other);
    }

    // An app whose path cannot be read could never be started again: it is left running.
    void appWithoutAPathIsLeftRunning()
    {
        // The process is still listed with its name, so the missing path is the only reason to
        // leave it.
        fakes().processes().update(300, [](FakeProcess& p) { p.info.exe.reset(); });
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->start_btn->click();
        QVERIFY(page->is_active());
        QVERIFY(fakes().processes().isAlive(300));
        // The default is null and not an empty list, so the key has to be there.
        QCOMPARE(page->record->value("closed_apps", Json()), Json::array());
        page->end_btn->click();
    }

    // An app that quits by itself between its check and its end was not closed by the session:
    // it is not counted, and the session's end does not start it again.
    void appThatQuitsByItselfIsNotCounted()
    {
        auto platform = fakes().buildMutable();
        // The listing hook has nothing to do here, but it must be callable.
        auto table = std::make_shared<ProcessListingHook>(fakes().processes(), [] {});
        // Ends Spotify at the moment its name has been checked, so the session goes on to end a
        // process that is no longer there.
        table->afterNameRead = [this](Pid pid) {
            if (pid == 300)
                fakes().processes().end(300);
        };
        platform->processes = table;
        ScopedPlatform scope(platform);
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        page->_apply_profile("custom");
        for (const auto& [key, row] : page->options)
            row->setChecked(key == u"apps");
        page->start_btn->click();
        QVERIFY(page->is_active());
        const auto calls = fakes().processes().calls();
        // Shows that the case was reached: the session did try to end the app after the check had
        // passed.
        QVERIFY(std::find(calls.begin(), calls.end(), "terminate 300") != calls.end());  // the end came after the check
        QVERIFY(!fakes().processes().isAlive(300));
        QCOMPARE(page->record->value("closed_apps", Json()), Json::array());
        // The file is looked at as well, because a recovery would read that and not the page's
        // copy.
        QCOMPARE(read_json_file(sessionFile()).value_or(Json()).value("closed_apps", Json()), Json::array());
        QCOMPARE(page->active_details->text(), QStringLiteral("✓ 0 app in background chiuse."));

        // The restore may read names too, and must not set this off again.
        table->afterNameRead = nullptr;
        page->end_btn->click();
        QVERIFY(!page->is_active());
        for (const auto& start : fakes().launcher().starts())
            QVERIFY(start.program != kSpotify);
    }

    // A restore that cannot list the processes cannot tell whether a closed app still runs: it
    // starts none, names them, and keeps the session for a restore that can.
    void restoreWithoutAListingStartsNoApp_data()
    {
        QTest::addColumn<bool>("stillRuns");  // the closed app is running at the restore
        QTest::newRow("the app is gone") << false;
        QTest::newRow("the app still runs") << true;
    }
    // Two restores of one record: the first cannot list the processes and starts nothing, the
    // second can and decides by what runs. Starting the app blindly could give the user two
    // copies.
    void restoreWithoutAListingStartsNoApp()
    {
        QFETCH(bool, stillRuns);
        if (!stillRuns)
            fakes().processes().end(300);
        writeRecord(Json{
            {"state", "active"},
            {"target", kGame},
            {"actions", {{"apps", {{"applied", true}, {"message", "1 app in background chiuse."}}}}},
            {"closed_apps",
             Json::array({Json{
                 {"exe", kSpotify}, {"cmdline", Json::array({kSpotify, "--autostart"})}, {"name", "spotify.exe"}}})}});
        BoostPage boost;
        auto page = makePage(boost);
        // Applies to one listing only, so the restore from the button further down gets a real
        // one.
        fakes().processes().failNextSnapshot(Error::osError("the process list could not be read"));
        page->shutdown();
        QVERIFY(fakes().launcher().starts().empty());
        // The app is named after its file in the recorded path; the record's own name is in lower
        // case.
        QCOMPARE(page->status->text(), QStringLiteral("Session ended, but these could not be restored: Spotify.exe."));
        QVERIFY(page->needs_recovery());
        // The state has moved on to "restoring", which keeps the recovery on offer without
        // counting as a running session.
        QVERIFY(!page->is_active());
        QCOMPARE(page->start_btn->text(), QStringLiteral("RESTORE SESSION"));
        // The file stays, unlike after a refused setting, because a later restore can still finish
        // the job.
        QCOMPARE(read_json_file(sessionFile()).value_or(Json())["state"], Json("restoring"));

        // Once the processes can be listed, the next restore starts the app only if it is gone.
        page->start_btn->click();
        QCOMPARE(page->status->text(), QStringLiteral("Session ended: settings restored."));
        QVERIFY(!page->record);
        QVERIFY(!QFile::exists(sessionFile()));
        const auto starts = fakes().launcher().starts();
        // A running app is left as it is and needs no start.
        QCOMPARE(starts.size(), stillRuns ? 0u : 1u);
        if (!stillRuns)
            QCOMPARE(starts[0].argv, (std::vector<std::string>{kSpotify, "--autostart"}));
    }

    // Between the listing and the act the pid may pass to another process, also within one
    // tick of the clock that stamps creation times: neither the app close nor the raise
    // reaches it.
    void pidPassedOnBeforeItsAct_data()
    {
        QTest::addColumn<QString>("step");  // "apps" or "priority"
        QTest::addColumn<QString>("successor");  // gets the pid just before it is opened; empty: none
        QTest::addColumn<double>("later");  // its creation time after the listed one's; NaN: listed without one
        for (const char* step : {"apps", "priority"}) {
            QTest::addRow("%s: the listed process", step) << step << "" << 0.0;
            // "same" stands for the listed name, so only the creation time tells the two processes
            // apart.
            QTest::addRow("%s: a later process of the same name", step) << step << "same" << 0.5;
            // Here the creation times are equal, and only the name gives the successor away.
            QTest::addRow("%s: another process in the same tick", step) << step << "notepad.exe" << 0.0;
            // Without a creation time it cannot be shown that the pid is still the listed process,
            // so it is left alone even though nothing took its place.
            QTest::addRow("%s: listed without a creation time", step) << step << "" << qQNaN();
        }
    }
    // The act is the start button for apps and the first watch tick for priority. Each row
    // compares the calls on the pid, the record and the process itself, which all have to agree on
    // whether the session acted.
    void pidPassedOnBeforeItsAct()
    {
        QFETCH(QString, step);
        QFETCH(QString, successor);
        QFETCH(double, later);
        const bool apps = step == u"apps";
        const Pid pid = apps ? 300 : 50000;
        const bool timed = !qIsNaN(later);
        const double created = 1699999000.0;
        // Either a fixed time or none at all, used for Spotify and the game alike.
        const std::optional<double> listedTime = timed ? std::optional(created) : std::nullopt;
        fakes().processes().update(300, [&](FakeProcess& p) { p.info.createTime = listedTime; });
        BoostPage boost;
        auto page = makePage(boost);
        chooseGame(*page);
        FakeProcess game;
        game.info.pid = 50000;
        game.info.name = "nebula.exe";
        game.info.exe = kGame;
        game.info.createTime = listedTime;
        // The session has to run before the watch can raise anything, while for apps the start
        // itself is what is tested.
        if (!apps)
            page->start_btn->click();
        // A copy of the listed process, from which the successor is made, so the two differ only
        // in what the row asks for.
        const FakeProcess listed = apps ? *fakes().processes().find(300) : game;
        if (!apps)
            fakes().processes().add(game);
        if (!successor.isEmpty()) {
            FakeProcess next = listed;
            if (successor != u"same")
                next.info.name = successor.toStdString();
            next.info.createTime = created + later;
            // The listing still shows the old process; the successor is there from the moment the
            // pid is opened.
            fakes().processes().replaceOnNextOpen(next);
        }
        // For priority, the start has already logged calls of its own.
        fakes().processes().clearCalls();
        if (apps)
            page->start_btn->click();
        else
            page->_tick();
        QVERIFY(page->is_active());
        // Only the listed process itself, with a known creation time, may be acted on.
        const bool acted = successor.isEmpty() && timed;
        const Json record = read_json_file(sessionFile()).value();
        QStringList calls;
        for (const auto& call : fakes().processes().calls())
            if (const QString line = QString::fromStdString(call); line.section(' ', 1, 1) == QString::number(pid))
                calls << line.section(' ', 0, 0);
        if (apps) {
            // The open happens in every row, because the identity is checked on the opened
            // process; what must be missing is the act after it.
            QCOMPARE(calls, acted ? (QStringList{"open", "terminate"}) : QStringList{"open"});
            QCOMPARE(record["closed_apps"].size(), acted ? 1u : 0u);
            QCOMPARE(fakes().processes().isAlive(300), !acted);
        } else {
            QCOMPARE(calls, acted ? (QStringList{"open", "priority", "setPriority"}) : QStringList{"open"});
            // The pid is recorded only with a raise, so a restore has no foreign process to lower.
            QCOMPARE(record.contains("priority_pid"), acted);
            QCOMPARE(fakes().processes().find(50000)->priorityClass, acted ? priority::AboveNormal : priority::Normal);
        }
    }

    // The restore lowers the priority only of the very process it raised: pid, creation time
    // and name as the record holds them.
    void priorityPutBackOnlyOnTheGame_data()
    {
        QTest::addColumn<QString>("record");  // what the record says of the raised process
        QTest::addColumn<uint>("after");
        QTest::newRow("the raised game") << "game" << uint(priority::Idle);
        QTest::newRow("the pid now runs something else") << "other" << uint(priority::High);
        QTest::newRow("a later run of the game got the pid") << "later" << uint(priority::High);
        QTest::newRow("no creation time recorded") << "untimed" << uint(priority::High);
        QTest::newRow("the pid runs that name from another folder") << "elsewhere" << uint(priority::High);
    }
    // The process runs at High, a class the session does not set. The entry is marked applied, so
    // the present class is not compared, and only the identity decides whether Idle is put back.
    void priorityPutBackOnlyOnTheGame()
    {
        QFETCH(QString, record);
        QFETCH(uint, after);
        FakeProcess running = runningGame(priority::High);
        // Pid and creation time still match the record; the name does not.
        if (record == u"other") {
            running.info.name = "notepad.exe";
            running.info.exe = "C:\\Windows\\notepad.exe";
        }
        // Pid, creation time and name match, and only the path shows that this is not the target.
        if (record == u"elsewhere")
            running.info.exe = "C:\\Games\\Old\\nebula.exe";
        fakes().processes().add(running);
        Json left{{"state", "active"},
                  {"target", kGame},
                  {"priority_pid", 50000},
                  {"priority_created", record == u"later" ? kGameStarted - 60 : kGameStarted},
                  {"priority_name", "nebula.exe"},
                  {"actions", {{"priority", {{"applied", true}, {"message", ""}, {"original", priority::Idle}}}}}};
        // Without the time the match cannot be proved, so the class stays, although this is in
        // fact the game.
        if (record == u"untimed")
            left.erase("priority_created");
        writeRecord(left);
        BoostPage boost;
        auto page = makePage(boost);
        page->shutdown();
        QCOMPARE(uint(fakes().processes().find(50000)->priorityClass), after);
        // A process that is not the recorded one does not keep the session open; the record goes
        // in every row.
        QVERIFY(!QFile::exists(sessionFile()));
    }
};

QTEST_MAIN(TestGamingSession)
#include "test_gaming_session.moc"
