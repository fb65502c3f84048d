// The power-plan and TCP steps and their restores against the stand-in tools, run by the
// real runner from a temporary folder: what each step says, what the tools were asked, and
// the state they are left in. Also a gaming session and a Boost run on one game, undone at
// shutdown with each original sent back once.

#include "../tools/patience.h"
#include "../tools/stand_in_tools.h"

#include "boost/boost_actions.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/testing/fake_platform_builder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

const QString kBalanced = QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e");
const QString kHigh = QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
const QString kSaver = QStringLiteral("a1841308-3541-4fab-bc81-f71556f20b4a");
const char* const kGpuKey = "Software\\Microsoft\\DirectX\\UserGpuPreferences";

const QString kGetScheme = QStringLiteral("powercfg /getactivescheme");
const QString kSetMin = QStringLiteral("powercfg /setactive SCHEME_MIN");
const QString kShow = QStringLiteral("netsh interface tcp show global");
const QString kSetBoost = QStringLiteral("netsh interface tcp set global autotuninglevel=normal rss=enabled");

// A tool that hangs: it sleeps far past the ceiling of a step, so a step that waited for it
// instead of ending it at its time-out is told apart however slow the machine is.
const QByteArray HUNG_TOOL = "sleep_ms=" + QByteArray::number(3 * test_patience::HANG_MS) + "\n";
// The time-out the steps give a hung tool: room for the stand-in to start and record its call
// first on a busy machine.
constexpr int HUNG_TOOL_TIME_OUT_MS = 1250 * test_patience::SLOWDOWN;
const QString HUNG_TOOL_ENDED = QStringLiteral("did not finish within %1 ms and was ended").arg(HUNG_TOOL_TIME_OUT_MS);

// The time-out a step gets: a hung tool's, or else the ceiling only a hang reaches.
std::chrono::milliseconds time_out_for(const QByteArray& behaviour)
{
    return std::chrono::milliseconds(behaviour.contains("sleep_ms") ? HUNG_TOOL_TIME_OUT_MS : test_patience::HANG_MS);
}

// What is wrong with a step whose first tool hung and that took `took` ms: it must end once
// that tool's time-out has passed and soon after, which stays below the 20 s a step's tools
// get by default (initTestCase checks it). Empty when it ended in time.
QString hung_step_fault(qint64 took)
{
    if (took < HUNG_TOOL_TIME_OUT_MS)
        return QStringLiteral("the step ended after %1 ms, before its tool's time-out").arg(took);
    if (took >= HUNG_TOOL_TIME_OUT_MS + test_patience::MARGIN_MS)
        return QStringLiteral("the hung tool was ended %1 ms after its time-out").arg(took - HUNG_TOOL_TIME_OUT_MS);
    return {};
}

}  // namespace

class TestBoostTools : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakePlatformBuilder fakes;
    std::unique_ptr<ScopedPlatform> scope;

    void use_runner(bool refuse_all)
    {
        auto platform = fakes.buildMutable();
        PosixCommandRunner::Options options;
        options.searchPath = {dir.path().toStdString()};
        options.refuseAll = refuse_all;
        platform->commands = std::make_shared<PosixCommandRunner>(options);
        scope.reset();
        scope = std::make_unique<ScopedPlatform>(platform);
    }

    QString state(const QString& tool) const
    {
        QFile f(dir.filePath(tool + ".state"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void set_state(const QString& tool, const QString& value)
    {
        QVERIFY(writeStandInFile(dir.path(), tool + ".state", value.toUtf8()));
    }

    // Every call so far as one line, and forgets them.
    QStringList take_calls()
    {
        QStringList out;
        for (const auto& call : readStandInCalls(dir.path())) {
            QStringList words;
            for (const QByteArray& w : call)
                words << QString::fromUtf8(w);
            out << words.join(QLatin1Char(' '));
        }
        QFile::remove(dir.filePath(QStringLiteral("calls.log")));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(installStandInTools(dir.path(), {"powercfg", "netsh"}));
        // A step that ignored the time-out it was given and waited the default instead is told
        // apart from one that ended its hung tool late.
        QVERIFY(std::chrono::milliseconds(HUNG_TOOL_TIME_OUT_MS) + test_patience::MARGIN
                < BoostActions().command_timeout);
    }

    void init()
    {
        resetStandIns(dir.path());
        use_runner(false);
    }

    void cleanupTestCase() { scope.reset(); }

    void cpu_step_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<bool>("host");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("step_calls");
        QTest::addColumn<QStringList>("restore_calls");
        QTest::addColumn<QString>("after");

        const QString unverified = "CPU Performance was requested, but the new power plan could not be verified: ";
        QTest::newRow("switch from Balanced")
            << kBalanced << QByteArray() << false << "CPU Performance applied: High Performance power plan active."
            << QStringList{kGetScheme, kSetMin, kGetScheme}
            << QStringList{kGetScheme, "powercfg /setactive " + kBalanced} << kBalanced;
        QTest::newRow("already High performance")
            << kHigh << QByteArray() << false << "CPU Performance is already using the High Performance power plan."
            << QStringList{kGetScheme, kSetMin, kGetScheme} << QStringList{kGetScheme, "powercfg /setactive " + kHigh}
            << kHigh;
        QTest::newRow("not elevated")
            << kBalanced << QByteArray("denied=1\n") << false
            << "CPU Performance could not be applied: Unable to perform operation. An unexpected error (0x5) has "
               "occurred: Access is denied."
            << QStringList{kGetScheme, kSetMin} << QStringList{} << kBalanced;
        QTest::newRow("unverifiable") << kBalanced << QByteArray("scheme_min=unreadable\n") << false
                                      << unverified
                + "Unable to perform operation. An unexpected error (0x1f) has occurred: A device attached "
                  "to the system is not functioning."
                                      << QStringList{kGetScheme, kSetMin, kGetScheme} << QStringList{} << "unreadable";
        QTest::newRow("no High performance plan, switch accepted")
            << kBalanced << QByteArray("scheme_min=unchanged\n") << false
            << unverified + "the power plan " + kBalanced + " is still active."
            << QStringList{kGetScheme, kSetMin, kGetScheme} << QStringList{} << kBalanced;
        QTest::newRow("no High performance plan, switch refused")
            << kBalanced << QByteArray("scheme_min=missing\n") << false
            << "CPU Performance could not be applied: Unable to perform operation. An unexpected error (0x65b) has "
               "occurred: The power scheme, subgroup or setting specified does not exist."
            << QStringList{kGetScheme, kSetMin} << QStringList{} << kBalanced;
        QTest::newRow("time-out") << kBalanced << HUNG_TOOL << false
                                  << "CPU Performance could not be checked: powercfg " + HUNG_TOOL_ENDED
                                  << QStringList{kGetScheme} << QStringList{} << kBalanced;
        QTest::newRow("host mode")
            << kBalanced << QByteArray() << true
            << "CPU Performance could not be checked: access denied: system tools are not run in "
               "host mode (powercfg)"
            << QStringList{} << QStringList{} << kBalanced;
    }

    void cpu_step()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, behaviour);
        QFETCH(bool, host);
        QFETCH(QString, message);
        QFETCH(QStringList, step_calls);
        QFETCH(QStringList, restore_calls);
        QFETCH(QString, after);

        set_state("powercfg", before);
        QVERIFY(setStandInBehaviour(dir.path(), "powercfg", behaviour));
        if (host)
            use_runner(true);
        BoostActions actions;
        actions.command_timeout = time_out_for(behaviour);

        QElapsedTimer clock;
        clock.start();
        const BoostResult r = actions._apply_cpu_boost();
        const QString fault = behaviour == HUNG_TOOL ? hung_step_fault(clock.elapsed()) : QString();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok,
                 message.startsWith(QStringLiteral("CPU Performance applied"))
                     || message.startsWith(QStringLiteral("CPU Performance is already")));
        QCOMPARE(take_calls(), step_calls);

        QVERIFY(setStandInBehaviour(dir.path(), "powercfg", ""));
        actions.restore_cpu_boost();
        QCOMPARE(take_calls(), restore_calls);
        QCOMPARE(state("powercfg"), after);
        QVERIFY(!actions._cpu_boost_applied);
    }

    void cpu_restore_follows_the_active_plan()
    {
        set_state("powercfg", kBalanced);
        BoostActions actions;
        QVERIFY(actions._apply_cpu_boost().ok);
        set_state("powercfg", kSaver);  // chosen by the user
        QVERIFY(actions._apply_cpu_boost().ok);
        QCOMPARE(*actions._original_power_scheme, kBalanced);  // the first reading stays
        take_calls();
        actions.restore_cpu_boost();
        QCOMPARE(take_calls(), (QStringList{kGetScheme, "powercfg /setactive " + kBalanced}));
        QCOMPARE(state("powercfg"), kBalanced);

        // Changed again after the boost: left alone.
        QVERIFY(actions._apply_cpu_boost().ok);
        set_state("powercfg", kSaver);
        take_calls();
        actions.restore_cpu_boost();
        QCOMPARE(take_calls(), QStringList{kGetScheme});
        QCOMPARE(state("powercfg"), kSaver);
        QVERIFY(!actions._cpu_boost_applied);
    }

    // A second run finds the boosted values: the user's own settings stay the ones to put back.
    void network_restore_puts_back_the_first_reading()
    {
        set_state("netsh", "disabled disabled");
        BoostActions actions;
        QVERIFY(actions._apply_network_boost().ok);
        QVERIFY(actions._apply_network_boost().ok);
        take_calls();
        actions.restore_network_boost();
        QCOMPARE(take_calls(),
                 (QStringList{kShow, "netsh interface tcp set global autotuninglevel=disabled rss=disabled"}));
        QCOMPARE(state("netsh"), QStringLiteral("disabled disabled"));

        // Changed after the boost: left alone.
        QVERIFY(actions._apply_network_boost().ok);
        set_state("netsh", "restricted enabled");
        take_calls();
        actions.restore_network_boost();
        QCOMPARE(take_calls(), QStringList{kShow});
        QCOMPARE(state("netsh"), QStringLiteral("restricted enabled"));
        QVERIFY(!actions._network_boost_applied);
    }

    void network_step_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("step_calls");
        QTest::addColumn<QStringList>("restore_calls");

        QTest::newRow("RSS disabled") << "normal disabled" << QByteArray()
                                      << "Network Boost applied: TCP Auto-Tuning set to Normal and RSS enabled."
                                      << QStringList{kShow, kSetBoost, kShow}
                                      << QStringList{
                                             kShow,
                                             "netsh interface tcp set global autotuninglevel=normal rss=disabled"};
        QTest::newRow("auto-tuning disabled")
            << "disabled enabled" << QByteArray()
            << "Network Boost applied: TCP Auto-Tuning set to Normal and RSS enabled."
            << QStringList{kShow, kSetBoost, kShow}
            << QStringList{kShow, "netsh interface tcp set global autotuninglevel=disabled rss=enabled"};
        QTest::newRow("already set") << "normal enabled" << QByteArray()
                                     << "Network Boost applied: TCP Auto-Tuning is already Normal and RSS is enabled."
                                     << QStringList{kShow, kSetBoost, kShow} << QStringList{kShow, kSetBoost};
        QTest::newRow("not elevated") << "normal disabled" << QByteArray("elevation=1\n")
                                      << "Network Boost could not be applied. Avvia ZARUZA come amministratore e "
                                         "riprova. Dettaglio: The requested operation requires elevation (Run as "
                                         "administrator)."
                                      << QStringList{kShow, kSetBoost} << QStringList{};
        QTest::newRow("time-out") << "normal disabled" << HUNG_TOOL
                                  << "Network Boost could not read TCP settings: netsh " + HUNG_TOOL_ENDED
                                  << QStringList{kShow} << QStringList{};
    }

    void network_step()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, message);
        QFETCH(QStringList, step_calls);
        QFETCH(QStringList, restore_calls);

        set_state("netsh", before);
        QVERIFY(setStandInBehaviour(dir.path(), "netsh", behaviour));
        BoostActions actions;
        actions.command_timeout = time_out_for(behaviour);
        QElapsedTimer clock;
        clock.start();
        const BoostResult r = actions._apply_network_boost();
        const QString fault = behaviour == HUNG_TOOL ? hung_step_fault(clock.elapsed()) : QString();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok, message.startsWith(QStringLiteral("Network Boost applied")));
        QCOMPARE(take_calls(), step_calls);
        // Remembered before the change, also when the change is then refused.
        QCOMPARE(actions._network_original.has_value(), step_calls.size() > 1);

        QVERIFY(setStandInBehaviour(dir.path(), "netsh", ""));
        actions.restore_network_boost();
        QCOMPARE(take_calls(), restore_calls);
        QCOMPARE(state("netsh"), before);
        QVERIFY(!actions._network_boost_applied);
    }

    // A gaming session changes plan, GPU preference and TCP settings of a game, then a Boost run
    // finds them boosted already. At shutdown the session puts its originals back first; the
    // Boost restores then find the values changed since their boost and leave them.
    void gaming_then_boost_on_one_game()
    {
        set_state("powercfg", kBalanced);
        set_state("netsh", "normal disabled");
        const QString game = QStringLiteral("C:\\Games\\Nebula Racer\\NebulaRacer.exe");

        BoostActions boost;
        boost._last_non_zaruza_exe = game;

        // The session, through the same operations.
        const PowerSchemeReading session_plan = boost._active_power_scheme();
        QVERIFY(!boost._run_powercfg({"/setactive", "SCHEME_MIN"}).failed());
        const GpuRegistryReading session_gpu = BoostActions::_gpu_registry_value(game);
        QVERIFY(!session_gpu.error && !session_gpu.value);
        QVERIFY(!BoostActions::_set_gpu_registry_value(game, QStringLiteral("GpuPreference=2;")));
        const TcpGlobalSettings session_tcp =
            BoostActions::_parse_tcp_global(boost._run_netsh({"interface", "tcp", "show", "global"}).output);
        QVERIFY(
            !boost._run_netsh({"interface", "tcp", "set", "global", "autotuninglevel=normal", "rss=enabled"}).failed());

        // The Boost run.
        QCOMPARE(boost._apply_cpu_boost().message, "CPU Performance is already using the High Performance power plan.");
        QVERIFY(boost._apply_gpu_boost().ok);
        QCOMPARE(boost._apply_network_boost().message,
                 "Network Boost applied: TCP Auto-Tuning is already Normal and RSS is enabled.");
        take_calls();

        // Shutdown: the session's restore, then the three Boost restores.
        QVERIFY(!boost._run_powercfg({"/setactive", *session_plan.guid}).failed());
        QVERIFY(!BoostActions::_set_gpu_registry_value(game, session_gpu.value));
        QVERIFY(!boost
                     ._run_netsh({"interface", "tcp", "set", "global", "autotuninglevel=" + *session_tcp.level,
                                  "rss=" + *session_tcp.rss})
                     .failed());
        const auto writes = fakes.registry().writes().size();
        boost.restore_cpu_boost();
        boost.restore_gpu_boost();
        boost.restore_network_boost();

        QCOMPARE(
            take_calls(),
            (QStringList{"powercfg /setactive " + kBalanced,
                         "netsh interface tcp set global autotuninglevel=normal rss=disabled", kGetScheme, kShow}));
        QCOMPARE(fakes.registry().writes().size(), writes);
        QCOMPARE(state("powercfg"), kBalanced);
        QCOMPARE(state("netsh"), QStringLiteral("normal disabled"));
        QCOMPARE(fakes.registry().query(Hive::CurrentUser, kGpuKey, game.toStdString()).kind(), ErrorKind::NotFound);
    }
};

QTEST_GUILESS_MAIN(TestBoostTools)
#include "test_boost_tools.moc"
