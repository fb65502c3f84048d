// The Boost engine on fake platform facilities: the command runners' result, the power-plan
// and TCP readers on raw tool bytes, the working-set trim rules, the foreground-app watch
// and the GPU-preference step and restore.

#include "boost/boost_actions.h"

#include "platform/testing/fake_platform_builder.h"

#include <QtTest>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

// Stands for an empty optional in the QString columns. Without it a row could not tell "no value"
// from an empty string, and several rows depend on that difference.
const QString kNone = QStringLiteral("<none>");

QString shown(const std::optional<QString>& value) { return value ? *value : kNone; }

// Path below HKEY_CURRENT_USER. Each value under it is named by the full path of an executable,
// and its data is a list of name=value pieces closed by semicolons.
const char* const kGpuKey = "Software\\Microsoft\\DirectX\\UserGpuPreferences";

// Fills in only the pid and the path. The other fields keep their defaults, so this suits the
// foreground tests but not the memory tests, which also need a name, a user and a size.
ProcessInfo process(Pid pid, std::optional<std::string> exe)
{
    ProcessInfo info;
    info.pid = pid;
    info.exe = std::move(exe);
    return info;
}

FakeWindowSystem::Window window(WindowId id, std::uint32_t thread, std::uint32_t pid)
{
    FakeWindowSystem::Window w;
    w.id = id;
    w.thread = thread;
    w.pid = pid;
    return w;
}

}  // namespace

// Qt Test calls each private slot as a test and takes its rows from the slot of the same name with
// _data appended. Each test builds its own fakes, so scripted answers and recorded calls don't
// leak between rows. The builder is declared before the ScopedPlatform, which is therefore
// destroyed first, and BoostActions is created only while that scope is active.
class TestBoostActions : public QObject {
    Q_OBJECT

private slots:
    void runner_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<uint>("exit_code");
        QTest::addColumn<int>("failure");  // -1: the run itself succeeds; else an ErrorKind
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");

        const int ran = -1;
        QTest::newRow("one line, CR LF") << QByteArray("Ok.\r\n") << QByteArray() << 0u << ran << "Ok." << kNone;
        // Text on standard error alone doesn't make a run fail; the exit code decides. The note
        // becomes the output.
        QTest::newRow("standard error only, exit 0")
            << QByteArray() << QByteArray("note\n") << 0u << ran << "note" << kNone;
        // Standard output comes first and a blank line separates the two streams. CR LF has become
        // a single LF, and the line end after "err" is gone.
        QTest::newRow("both streams") << QByteArray("out\r\n") << QByteArray("err\r\n") << 0u << ran << "out\n\nerr"
                                      << kNone;
        // A CR without LF also counts as a line end: "a\rb\r" gives "a\nb", with the last one
        // trimmed away.
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray() << 0u << ran << "a\nb" << kNone;
        QTest::newRow("empty, exit 0") << QByteArray() << QByteArray() << 0u << ran << "" << kNone;
        QTest::newRow("exit 1 explained")
            << QByteArray("The requested operation requires elevation.\r\n\r\n") << QByteArray() << 1u << ran << kNone
            << "The requested operation requires elevation.";
        // Both streams hold nothing but white space, so there is no explanation to pass on and the
        // message is built from the program name and the exit code.
        QTest::newRow("exit 1, blanks only")
            << QByteArray(" \r\n\t") << QByteArray("\r\n") << 1u << ran << kNone << "netsh exited with code 1.";
        // 3221225477 doesn't fit a signed 32-bit integer and would print as -1073741819, so the
        // code has to stay unsigned all the way into the message.
        QTest::newRow("exit code with the top bit")
            << QByteArray() << QByteArray() << 3221225477u << ran << kNone << "netsh exited with code 3221225477.";
        // Bytes that are not valid UTF-8 must not lose the text around them. The lone E4 before
        // "t" becomes one U+FFFD, and the cut-off sequence E4 B8 also becomes one, not two.
        QTest::newRow("broken multi-byte sequences")
            << QByteArray("Ger\xE4t : enabled \xE4\xB8: normal") << QByteArray() << 0u << ran
            << QString::fromUtf8("Ger\xEF\xBF\xBDt : enabled \xEF\xBF\xBD: normal") << kNone;
        QTest::newRow("time-out") << QByteArray() << QByteArray() << 0u << int(ErrorKind::TimedOut) << kNone
                                  << "netsh did not finish within 20 s and was ended";
        QTest::newRow("not found") << QByteArray() << QByteArray() << 0u << int(ErrorKind::NotFound) << kNone
                                   << "the program netsh was not found";
        // The error carries an empty text, so the message falls back to a general wording for its
        // kind instead of being blank.
        QTest::newRow("failure without a text")
            << QByteArray() << QByteArray() << 0u << int(ErrorKind::AccessDenied) << kNone << "access denied";
    }

    // Scripts one answer for netsh, runs the command through _run_netsh, then checks both the
    // result and the request that reached the command runner.
    void runner()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(uint, exit_code);
        QFETCH(int, failure);
        QFETCH(QString, output);
        QFETCH(QString, error);

        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        const std::vector<std::string> call{"netsh", "interface", "tcp", "show", "global"};
        // The NotFound row matches none of these branches on purpose: no answer is registered, and
        // the fake runner itself reports that the program was not found.
        if (failure == int(ErrorKind::TimedOut))
            fakes.commands().on(call,
                                Result<CommandRun>(Error::timedOut("netsh did not finish within 20 s and was ended")));
        else if (failure == int(ErrorKind::AccessDenied))
            fakes.commands().on(call, Result<CommandRun>(Error::accessDenied("")));
        else if (failure == -1)
            fakes.commands().on(call, FakeCommandRunner::output(out.toStdString(), err.toStdString(), exit_code));

        BoostActions actions;
        // An unusual value, so that the check on the recorded call proves the timeout comes from
        // this field and not from a built-in default.
        actions.command_timeout = std::chrono::milliseconds(1234);
        const CommandResult r = actions._run_netsh({"interface", "tcp", "show", "global"});
        QCOMPARE(shown(r.output), output);
        QCOMPARE(shown(r.error), error);

        const auto calls = fakes.commands().calls();
        // Exactly one call: a failed or timed-out command is not tried again.
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].program, std::string("netsh"));
        // The program name is recorded apart from its arguments, so the comparison starts at the
        // second element of the call.
        QCOMPARE(calls[0].args, std::vector<std::string>(call.begin() + 1, call.end()));
        // The timeout is optional; the first half of the condition keeps the dereference from
        // touching an empty one.
        QVERIFY(calls[0].timeout && *calls[0].timeout == std::chrono::milliseconds(1234));
        // Standard error has to be captured, since the rows above expect its text in the result.
        QVERIFY(calls[0].hideWindow && !calls[0].discardStderr);
    }

    // The GUID is found by its shape and not by the label, which changes with the Windows language
    // and may hold bytes that are not UTF-8. An error is expected whenever no GUID is.
    void active_power_scheme_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<uint>("exit_code");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("error");

        QTest::newRow("English") << QByteArray(
            "Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n")
                                 << 0u << "381b4222-f694-41f0-9685-ff5bb260df2e" << kNone;
        // The result is in lower case whatever the tool printed, so later comparisons can be
        // exact. The literal is split after \x94 because a hex escape takes in every hex digit
        // that follows, and the "c" of the next part is one.
        QTest::newRow("upper case, German label, OEM code page")
            << QByteArray("GUID des Energieschemas: 8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C  (H\x94"
                          "chstleistung)\r\n")
            << 0u << "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c" << kNone;
        QTest::newRow("Chinese label after the GUID") << QByteArray(
            "a1841308-3541-4fab-bc81-f71556f20b4a (\xB8\xDF\xD0\xD4\xC4\xDC) \xB5\xE7\xD4\xB4\xB7\xBD\xB0\xB8\r\n")
                                                      << 0u << "a1841308-3541-4fab-bc81-f71556f20b4a" << kNone;
        // With more than one GUID in the text, the first one wins.
        QTest::newRow("two GUIDs") << QByteArray(
            "381b4222-f694-41f0-9685-ff5bb260df2e 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c")
                                   << 0u << "381b4222-f694-41f0-9685-ff5bb260df2e" << kNone;
        // Exit code 0 is not enough: a run that succeeds without printing a GUID is still reported
        // as an error.
        QTest::newRow("empty") << QByteArray() << 0u << kNone << "Could not determine the active Windows power plan.";
        QTest::newRow("no GUID") << QByteArray("Power Scheme GUID: (Balanced)") << 0u << kNone
                                 << "Could not determine the active Windows power plan.";
        // When the tool itself fails, its own text is passed on in place of the general message
        // about the power plan.
        QTest::newRow("tool fails") << QByteArray("Access is denied.\r\n") << 1u << kNone << "Access is denied.";
    }

    // Feeds raw bytes to the fake powercfg, so decoding and the GUID search are tested together.
    void active_power_scheme()
    {
        QFETCH(QByteArray, out);
        QFETCH(uint, exit_code);
        QFETCH(QString, guid);
        QFETCH(QString, error);

        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        fakes.commands().on({"powercfg", "/getactivescheme"},
                            FakeCommandRunner::output(out.toStdString(), {}, exit_code));
        const PowerSchemeReading r = BoostActions()._active_power_scheme();
        QCOMPARE(shown(r.guid), guid);
        QCOMPARE(shown(r.error), error);
    }

    // The level and the RSS state have to be found by their values and places, since the labels
    // are translated. "disabled" is the hard case: it can be a level, the RSS state or the value
    // of an unrelated setting.
    void parse_tcp_global_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("rss");

        const QByteArray head = "Querying active state...\r\n\r\nTCP Global Parameters\r\n"
                                "----------------------------------------------\r\n";
        // The + binds tighter than <<, so head and the lines after it form one column value. The
        // ECN line shows that a "disabled" after the level changes neither result.
        QTest::newRow("English, real order") << head
                + "Receive-Side Scaling State          : enabled\r\n"
                  "Receive Window Auto-Tuning Level    : normal\r\n"
                  "ECN Capability                      : disabled\r\n"
                                             << "normal"
                                             << "enabled";
        // Read by position alone, the first "disabled" would be taken for the level.
        QTest::newRow("RSS disabled, auto-tuning normal") << head
                + "Receive-Side Scaling State          : disabled\r\n"
                  "Receive Window Auto-Tuning Level    : normal\r\n"
                                                          << "normal"
                                                          << "disabled";
        // Three unrelated "disabled" lines come first, so RSS can't be taken from the first on/off
        // word in the listing. The expected state is the one on the line just before the level.
        QTest::newRow("older layout") << head
                + "Chimney Offload State               : disabled\r\n"
                  "NetDMA State                        : disabled\r\n"
                  "Direct Cache Access (DCA)           : disabled\r\n"
                  "Receive-Side Scaling State          : enabled\r\n"
                  "Receive Window Auto-Tuning Level    : highlyrestricted\r\n"
                                      << "highlyrestricted"
                                      << "enabled";
        // No word here belongs to a level alone. The "disabled" after the RSS line must still be
        // read as the level, and "enabled" as the RSS state.
        QTest::newRow("auto-tuning disabled") << head
                + "Receive-Side Scaling State          : enabled\r\n"
                  "Receive Window Auto-Tuning Level    : disabled\r\n"
                                              << "disabled"
                                              << "enabled";
        // No English label to go by, and "disabled" both before and after the level. The first is
        // the RSS state; the ECN line is ignored.
        QTest::newRow("German-like labels, OEM code page")
            << QByteArray("Zustand der empfangsseitigen Skalierung : disabled\r\n"
                          "Autom. Abstimmungsgrad f\x81r Empfangsfenster : normal\r\n"
                          "ECN-F\x84higkeit : disabled\r\n")
            << "normal"
            << "disabled";
        QTest::newRow("Chinese-like labels, GBK") << QByteArray(
            "\xBD\xD3\xCA\xD5\xB7\xBD\xCB\xF5\xB7\xC5\xD7\xB4\xCC\xAC : enabled\r\n"
            "\xBD\xD3\xCA\xD5\xB4\xB0\xBF\xDA\xD7\xD4\xB6\xAF\xB5\xF7\xBD\xDA\xBC\xB6\xB1\xF0 : experimental\r\n")
                                                  << "experimental"
                                                  << "enabled";
        // Letter case, blanks before the line end and a doubled CR make no difference, and the
        // results come back in lower case.
        QTest::newRow("trailing blanks and CR, upper case")
            << QByteArray("RECEIVE-SIDE SCALING STATE : ENABLED  \r\nRECEIVE WINDOW AUTO-TUNING LEVEL : Normal \r\r\n")
            << "normal"
            << "enabled";
        // The value has to be the last thing on its line. "normal (default)" is not accepted as
        // "normal", so nothing is found.
        QTest::newRow("value followed by more text")
            << QByteArray("Receive Window Auto-Tuning Level : normal (default)\r\n") << kNone << kNone;
        // The last line needs no line end, and a level without an RSS line is still reported, with
        // RSS left empty.
        QTest::newRow("only a level") << QByteArray("Receive Window Auto-Tuning Level : normal") << "normal" << kNone;
        QTest::newRow("empty") << QByteArray() << kNone << kNone;
    }

    // The listing as the tool printed it, through the runner's decoding.
    void parse_tcp_global()
    {
        QFETCH(QByteArray, listing);
        QFETCH(QString, level);
        QFETCH(QString, rss);

        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        // Registered with the program name alone, this answer also serves the longer command line
        // used below.
        fakes.commands().on({"netsh"}, FakeCommandRunner::output(listing.toStdString()));
        const CommandResult r = BoostActions()._run_netsh({"interface", "tcp", "show", "global"});
        const TcpGlobalSettings parsed = BoostActions::_parse_tcp_global(r.output);
        QCOMPARE(shown(parsed.level), level);
        QCOMPARE(shown(parsed.rss), rss);
        // A failed command has no output. Parsing that gives empty settings, so callers can pass
        // on r.output without checking it first.
        QCOMPARE(BoostActions::_parse_tcp_global(std::nullopt), TcpGlobalSettings{});
    }

    // A change the tool accepted is a success only once a second listing shows it.
    void network_step_unverified_data()
    {
        QTest::addColumn<bool>("second_listing_fails");
        QTest::addColumn<QString>("message");
        QTest::newRow("the settings stay as they were")
            << false << "Network Boost could not verify the requested TCP settings.";
        QTest::newRow("the second listing fails")
            << true << "Network Boost was applied but could not be verified: Access is denied.";
    }

    // The fake netsh accepts the change but goes on listing the old settings, or refuses the
    // second listing. Either way the step must report failure.
    void network_step_unverified()
    {
        QFETCH(bool, second_listing_fails);
        QFETCH(QString, message);
        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        // Counts the listings across calls. The handler captures it by reference, so it can answer
        // the first one differently from later ones.
        int listings = 0;
        fakes.commands().on(
            {"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::Handler([&](const CommandSpec&) {
                // The first listing succeeds in both rows, because the step reads the settings
                // before it changes them; only the check afterwards may fail.
                if (++listings > 1 && second_listing_fails)
                    return Result<CommandRun>(FakeCommandRunner::output("Access is denied.\r\n", {}, 1));
                return Result<CommandRun>(FakeCommandRunner::output("Receive-Side Scaling State : disabled\r\n"
                                                                    "Receive Window Auto-Tuning Level : disabled\r\n"));
            }));
        fakes.commands().on({"netsh", "interface", "tcp", "set", "global"}, FakeCommandRunner::output("Ok.\r\n"));

        BoostActions actions;
        // The result is false even where the message says the boost was applied, since the new
        // settings could not be confirmed.
        QCOMPARE(actions._apply_network_boost(), (BoostResult{false, message}));
        // One listing before the change and one after it; the check is not repeated.
        QCOMPARE(listings, 2);
        // The flag stays off when verification fails.
        QVERIFY(!actions._network_boost_applied);
    }

    // One process for each rule, all in one table, so that the order of the trims and the final
    // count are checked together.
    void memory_step_rules()
    {
        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        auto& table = fakes.processes();
        table.setOwnPid(10);
        // A refused trim and a vanished process are set up separately: both are attempted, and
        // neither may be counted as trimmed.
        const auto add = [&](Pid pid, std::optional<std::string> name, std::optional<std::string> user,
                             std::optional<std::uint64_t> bytes, bool refused = false, bool vanishes = false) {
            FakeProcess p;
            p.info.pid = pid;
            p.info.name = std::move(name);
            p.info.user = std::move(user);
            p.info.residentBytes = bytes;
            p.trimRefused = refused;
            p.denyAccess = vanishes;
            table.add(p);
        };
        // 2 GiB, far above the 64 MiB limit, so size never decides for the processes that use it.
        // The ull suffix matters, as 2 << 30 overflows a 32-bit int.
        const std::uint64_t big = 2ull << 30;
        add(10, "game.exe", "player", big);  // the program itself
        add(11, "Discord.EXE", "player", big);  // protected, whatever its case
        add(12, "updater.exe", std::nullopt, big);  // no user
        add(13, "updater.exe", "", big);  // empty user
        add(14, "chrome.exe", "player", 67108864);  // exactly 64 MiB: trimmed
        add(15, "chrome.exe", "player", 67108863);  // one byte less: skipped
        add(16, "NebulaRacer.exe", "player", big);  // the game is not spared
        add(17, "spotify.exe", "player", big, true);  // refuses the trim
        add(18, "ended.exe", "player", big, false, true);  // gone before the trim
        add(19, std::nullopt, "player", big);  // unreadable name
        add(20, "helper.exe", "player", std::nullopt);  // unreadable memory

        const BoostResult r = BoostActions()._apply_memory_boost();
        // Five trims are attempted, but 17 refuses and 18 has ended, which leaves 14, 16 and 19.
        // Single failures don't turn the step into a failure.
        QCOMPARE(r, (BoostResult{true, "Memory Boost applied: 3 background process working set(s) trimmed."}));
        // The fake records attempts, not successes. Pids 10 to 13, 15 and 20 don't appear, so they
        // were filtered out before any trim call was made. An unreadable name (19) doesn't protect
        // a process, while an unreadable size (20) excludes it.
        QCOMPARE(table.calls(), (std::vector<std::string>{"trim 14", "trim 16", "trim 17", "trim 18", "trim 19"}));
    }

    void memory_step_outcomes_data()
    {
        QTest::addColumn<int>("machine");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");

        // Having nothing to trim counts as success, whereas the next row, with a candidate that
        // refuses, is a failure.
        QTest::newRow("nothing eligible")
            << 0 << true << "Memory Boost applied: no eligible background working sets needed trimming.";
        QTest::newRow("every trim refused")
            << 1 << false
            << "Memory Boost could not be applied: no background process allowed its working set to be trimmed.";
        QTest::newRow("the enumeration fails")
            << 2 << false << "Memory Boost could not be applied: the process list is unreadable";
    }

    void memory_step_outcomes()
    {
        QFETCH(int, machine);
        QFETCH(bool, ok);
        QFETCH(QString, message);

        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        FakeProcess p;
        p.info.pid = 40;
        p.info.name = "editor.exe";
        p.info.user = "player";
        // 1024 bytes is below the 64 MiB limit and leaves nothing eligible; 1 GiB is above it and
        // makes the process a candidate.
        p.info.residentBytes = machine == 0 ? 1024u : 1u << 30;
        // Set for all three machines but only felt on machine 1: on 0 the process is skipped for
        // its size, and on 2 the list can't be read.
        p.trimRefused = true;
        fakes.processes().add(p);
        if (machine == 2)
            fakes.processes().failNextSnapshot(Error::osError("the process list is unreadable"));
        QCOMPARE(BoostActions()._apply_memory_boost(), (BoostResult{ok, message}));
    }

    // The remembered app is the one the GPU step will change, so anything that is not a usable
    // target must leave the earlier path in place instead of clearing it. Only the first row
    // expects a new path.
    void foreground_rules_data()
    {
        QTest::addColumn<int>("owner_pid");
        QTest::addColumn<uint>("thread");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<bool>("window_fails");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("own_path");  // the program's own path as it reads it; empty: unreadable

        const QString before = QStringLiteral("D:\\Games\\Earlier\\Earlier.exe");
        const QString game = QStringLiteral("D:\\Games\\Nebula Racer\\NebulaRacer.exe");
        const QString own = QStringLiteral("C:\\Program Files\\ZARUZA\\zaruza.exe");
        QTest::newRow("a game") << 50 << 7u << game << false << game << own;
        QTest::newRow("the program's own window") << 1 << 7u << game << false << before << own;
        // The pid alone is enough to recognise the program's own window, even when there is no own
        // path to compare with.
        QTest::newRow("the program's own window, its path unreadable") << 1 << 7u << game << false << before << "";
        QTest::newRow("another copy of the program")
            << 50 << 7u << "c:/program files/zaruza/ZARUZA.EXE" << false << before << own;
        // Explorer and Task Manager are matched without regard to case or slash direction. They
        // often have the focus but are not apps to boost.
        QTest::newRow("the shell") << 50 << 7u << "C:\\Windows\\Explorer.EXE" << false << before << own;
        QTest::newRow("task manager") << 50 << 7u << "C:/Windows/System32/Taskmgr.exe" << false << before << own;
        QTest::newRow("no thread") << 50 << 0u << game << false << before << own;
        QTest::newRow("pid 0") << 0 << 7u << game << false << before << own;
        QTest::newRow("an empty path") << 50 << 7u << "" << false << before << own;
        // Only pids 1 and 50 are in the process table, so looking up 77 finds nothing.
        QTest::newRow("the process has ended") << 77 << 7u << game << false << before << own;
        QTest::newRow("the window cannot be examined") << 50 << 7u << game << true << before << own;
    }

    void foreground_rules()
    {
        QFETCH(int, owner_pid);
        QFETCH(uint, thread);
        QFETCH(QString, exe);
        QFETCH(bool, window_fails);
        QFETCH(QString, remembered);
        QFETCH(QString, own_path);

        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        fakes.processes().setOwnPid(1);
        fakes.processes().setOwnExePath(own_path.toStdString());
        fakes.processes().add(process(1, "C:\\Program Files\\ZARUZA\\zaruza.exe"));  // the program itself
        fakes.processes().add(process(50, exe.toStdString()));
        fakes.windows().addWindow(window(900, thread, static_cast<std::uint32_t>(owner_pid)));
        if (window_fails)
            fakes.windows().failWindow(900);

        BoostActions actions;
        // A known earlier app makes "left alone" visible; starting from an empty value, a row that
        // wrongly cleared it would go unnoticed.
        actions._last_non_zaruza_exe = QStringLiteral("D:\\Games\\Earlier\\Earlier.exe");
        // Called once before any window has the focus, to check that this case keeps the earlier
        // path too.
        actions._remember_last_non_zaruza_app();  // no foreground window yet
        QCOMPARE(shown(actions._last_non_zaruza_exe), QStringLiteral("D:\\Games\\Earlier\\Earlier.exe"));
        fakes.windows().setForeground(900);
        actions._remember_last_non_zaruza_app();
        QCOMPARE(shown(actions._last_non_zaruza_exe), remembered);
    }

    // Changes the path behind an unchanged pid and window, so the remembered value shows whether
    // the answer came from the cache or from a new look-up.
    void foreground_path_is_cached_for_two_seconds()
    {
        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        fakes.processes().add(process(50, "D:\\A.exe"));
        fakes.windows().addWindow(window(900, 7, 50));
        // Both windows belong to process 50 and differ in id and thread only, which lets the test
        // change the window without changing the process.
        fakes.windows().addWindow(window(901, 8, 50));
        fakes.windows().setForeground(900);
        const auto retarget = [&](const char* exe) {
            fakes.processes().update(50, [&](FakeProcess& p) { p.info.exe = exe; });
        };

        BoostActions actions;
        actions._remember_last_non_zaruza_app();
        QCOMPARE(shown(actions._last_non_zaruza_exe), QStringLiteral("D:\\A.exe"));
        retarget("D:\\B.exe");
        for (int tick = 1; tick < 8; ++tick) {  // 1.75 s of ticks answered from the cache
            fakes.clock().advance(0.25);
            actions._remember_last_non_zaruza_app();
        }
        QCOMPARE(shown(actions._last_non_zaruza_exe), QStringLiteral("D:\\A.exe"));
        // The limit is exclusive: at exactly 2.0 s the entry is already stale. Steps of 0.25 add
        // up exactly in binary floating point, so the test really lands on the limit.
        fakes.clock().advance(0.25);  // 2.0 s after the look-up: asked again
        actions._remember_last_non_zaruza_app();
        QCOMPARE(shown(actions._last_non_zaruza_exe), QStringLiteral("D:\\B.exe"));

        // Another window of the same process is another key: asked at once.
        retarget("D:\\C.exe");
        // The clock has not moved since the last look-up, so the new path can't be explained by an
        // expired entry.
        fakes.windows().setForeground(901);
        actions._remember_last_non_zaruza_app();
        QCOMPARE(shown(actions._last_non_zaruza_exe), QStringLiteral("D:\\C.exe"));

        // A process that vanished leaves the cache and the remembered app alone.
        fakes.processes().end(50);
        // Goes well past two seconds, so the look-up is really attempted and fails, instead of
        // being answered from the cache.
        fakes.clock().advance(5.0);
        actions._remember_last_non_zaruza_app();
        QCOMPARE(shown(actions._last_non_zaruza_exe), QStringLiteral("D:\\C.exe"));
        QVERIFY(actions._foreground_cached && actions._foreground_cached->path == QStringLiteral("D:\\C.exe"));
    }

    void gpu_data_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("written");

        // A value that doesn't exist and one that is empty give the same data.
        QTest::newRow("none") << kNone << "GpuPreference=2;";
        QTest::newRow("empty") << ""
                               << "GpuPreference=2;";
        QTest::newRow("another preference") << "GpuPreference=1;"
                                            << "GpuPreference=2;";
        // The preference is written first and the other settings follow in their old order, so
        // they survive the change.
        QTest::newRow("another setting") << "X=1;"
                                         << "GpuPreference=2;X=1;";
        // The pieces are "gpupreference=0", "X=1", "" and "Y=2". The first is dropped because
        // names match in any case, the empty one is dropped too, and every remaining piece gets a
        // closing semicolon.
        QTest::newRow("lower case, empty piece, no closing ;") << "gpupreference=0;X=1;;Y=2"
                                                               << "GpuPreference=2;X=1;Y=2;";
        // Names are not trimmed before the comparison, so " GpuPreference" counts as a different
        // setting and is carried over with its blank.
        QTest::newRow("a blank before the name is kept") << " GpuPreference=1;X=1"
                                                         << "GpuPreference=2; GpuPreference=1;X=1;";
    }

    void gpu_data()
    {
        QFETCH(QString, previous);
        QFETCH(QString, written);
        // Turns the marker back into an empty optional, so the "none" row tests the path without a
        // value and the "empty" row the one with "".
        QCOMPARE(BoostActions::high_performance_gpu_data(previous == kNone ? std::nullopt : std::optional(previous)),
                 written);
    }

    void gpu_step_and_restore_data()
    {
        QTest::addColumn<int>("seed");  // 0 none, 1 string, 2 DWORD
        QTest::addColumn<QString>("previous");
        QTest::addColumn<bool>("deny");
        QTest::addColumn<bool>("fail_write");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after_step");
        QTest::addColumn<QString>("after_restore");

        const QString done = "GPU Performance set to High performance for NebulaRacer.exe. Restart the app/game for "
                             "Windows to apply it.";
        // The value didn't exist before the step, so undoing it means deleting the value, not
        // leaving an empty one behind.
        QTest::newRow("no value") << 0 << "" << false << false << done << "GpuPreference=2;" << kNone;
        QTest::newRow("another preference") << 1 << "GpuPreference=1;" << false << false << done << "GpuPreference=2;"
                                            << "GpuPreference=1;";
        // The counterpart of the row above: the value existed with empty data, so it must come
        // back as "" and not be deleted.
        QTest::newRow("empty data") << 1 << "" << false << false << done << "GpuPreference=2;"
                                    << "";
        // A value of another type is never overwritten, since its data could not be put back as
        // text.
        QTest::newRow("not a string") << 2 << "" << false << false
                                      << "GPU Performance could not be applied: the value for "
                                         "D:\\Games\\NebulaRacer.exe is of type REG_DWORD, not a string."
                                      << "<dword>"
                                      << "<dword>";
        QTest::newRow("access denied") << 1 << "X=1;" << true << false
                                       << "GPU Performance could not be applied: access to registry key is denied"
                                       << "<denied>"
                                       << "<denied>";
        QTest::newRow("the write fails") << 1 << "X=1;" << false << true
                                         << "GPU Performance could not be applied: the registry is read-only"
                                         << "X=1;"
                                         << "X=1;";
    }

    // Runs the step and then the restore on one seeded value, and reads the registry after each.
    void gpu_step_and_restore()
    {
        QFETCH(int, seed);
        QFETCH(QString, previous);
        QFETCH(bool, deny);
        QFETCH(bool, fail_write);
        QFETCH(QString, message);
        QFETCH(QString, after_step);
        QFETCH(QString, after_restore);

        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        const std::string exe = "D:\\Games\\NebulaRacer.exe";
        if (seed == 1)
            fakes.registry().seed(Hive::CurrentUser, kGpuKey, exe, RegValue::string(previous.toStdString()));
        if (seed == 2)
            fakes.registry().seed(Hive::CurrentUser, kGpuKey, exe, RegValue::dword(2));
        if (deny)
            fakes.registry().denyAccess(Hive::CurrentUser, kGpuKey);
        if (fail_write)
            fakes.registry().failWrites(Error::accessDenied("the registry is read-only"));
        // Tells four states apart: absent, unreadable, text and DWORD. The value is only
        // dereferenced once the query is known to have succeeded.
        const auto stored = [&] {
            const auto v = fakes.registry().query(Hive::CurrentUser, kGpuKey, exe);
            if (!v.ok())
                return v.kind() == ErrorKind::NotFound ? kNone : QStringLiteral("<denied>");
            return v->isString() ? QString::fromStdString(v->text) : QStringLiteral("<dword>");
        };

        BoostActions actions;
        // Sets the target directly, so that this test doesn't depend on the foreground watch.
        actions._last_non_zaruza_exe = QString::fromStdString(exe);
        const BoostResult r = actions._apply_gpu_boost();
        QCOMPARE(r.message, message);
        // The success flag has no column of its own; it must agree with the message.
        QCOMPARE(r.ok, message.startsWith(QStringLiteral("GPU Performance set")));
        QCOMPARE(stored(), after_step);
        // Remembered before the write, so a failed write is still undone; never for a
        // value that could not be read or is not text.
        QCOMPARE(actions._gpu_pref.has_value(), seed != 2 && !deny);
        // Lifts the write error before the restore, which may need to write. Rows without that
        // error are not affected.
        fakes.registry().failWrites(std::nullopt);
        actions.restore_gpu_boost();
        QCOMPARE(stored(), after_restore);
        // The stored state is gone after a restore in every row, including those where nothing had
        // been remembered.
        QVERIFY(!actions._gpu_pref);
    }

    void gpu_restore_puts_back_the_first_app_only_while_unchanged()
    {
        FakePlatformBuilder fakes;
        ScopedPlatform scope(fakes.build());
        const std::string a = "D:\\Games\\A.exe", b = "D:\\Games\\B.exe";
        fakes.registry().seed(Hive::CurrentUser, kGpuKey, a, RegValue::string("X=1;"));
        const auto value = [&](const std::string& exe) {
            const auto v = fakes.registry().query(Hive::CurrentUser, kGpuKey, exe);
            return v.ok() ? QString::fromStdString(v->text) : kNone;
        };

        BoostActions actions;
        // With no app remembered the step has no target: it fails with a hint to the user and, as
        // the next check shows, writes nothing.
        QCOMPARE(actions._apply_gpu_boost(),
                 (BoostResult{false, "GPU Boost: avvia prima il gioco/app, poi torna a ZARUZA con Alt+Tab."}));
        QVERIFY(fakes.registry().writes().empty());

        actions._last_non_zaruza_exe = QString::fromStdString(a);
        QVERIFY(actions._apply_gpu_boost().ok);
        // By now the value reads "GpuPreference=2;X=1;". Taking that as the previous data would
        // lose the original "X=1;" and leave nothing to go back to.
        QVERIFY(actions._apply_gpu_boost().ok);  // the same app again keeps the first previous data
        actions._last_non_zaruza_exe = QString::fromStdString(b);
        QVERIFY(actions._apply_gpu_boost().ok);
        // Boosting B doesn't replace the stored state of A. There is one slot, and the first app
        // keeps it until a restore.
        QCOMPARE(actions._gpu_pref->exe, QString::fromStdString(a));
        QCOMPARE(shown(actions._gpu_pref->previous), QStringLiteral("X=1;"));
        actions.restore_gpu_boost();
        QCOMPARE(value(a), QStringLiteral("X=1;"));
        // B was boosted while the slot was taken, so the restore doesn't touch it and it keeps the
        // preference.
        QCOMPARE(value(b), QStringLiteral("GpuPreference=2;"));

        // A value changed after the boost (here put back by someone else) is left alone.
        actions._last_non_zaruza_exe = QString::fromStdString(a);
        QVERIFY(actions._apply_gpu_boost().ok);
        // This write goes through the same fake and is counted, so the number of writes is taken
        // after it and not before.
        QVERIFY(fakes.registry().setString(Hive::CurrentUser, kGpuKey, a, "GpuPreference=1;").ok());
        const auto writes = fakes.registry().writes().size();
        actions.restore_gpu_boost();
        QCOMPARE(fakes.registry().writes().size(), writes);
        QCOMPARE(value(a), QStringLiteral("GpuPreference=1;"));
        // The stored state is dropped even though nothing was written back, so a later restore
        // can't overwrite the newer value.
        QVERIFY(!actions._gpu_pref);
        actions.restore_gpu_boost();  // nothing stored: nothing written
        QCOMPARE(fakes.registry().writes().size(), writes);
    }
};

// No widget or window is created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestBoostActions)
#include "test_boost_actions.moc"
