// The Boost page on fake platform facilities: its construction, the option rules of the
// status line, the run of the ticked optimisations, and its theming.

#include "../tools/patience.h"

#include "boost/boost_page.h"

#include "core/fonts.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "platform/testing/fake_platform_builder.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/themed_check_indicator.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

// The GPU step stores its setting under this key of the current user's hive, in a value whose name
// is the full path of the executable. Tests use the key to deny access to it and to look up the
// value of kGame.
const char* const kGpuKey = "Software\\Microsoft\\DirectX\\UserGpuPreferences";
const std::string kGame = "D:\\Games\\Nebula Racer\\NebulaRacer.exe";

// The success messages are spelled out here so that a change of wording shows up as a failure. A
// run of several steps joins them with one space in the order CPU, memory, GPU, network, which is
// not the order of the rows on the page.
const QString kCpuDone = "CPU Performance applied: High Performance power plan active.";
// The count is 1 because the machine below holds a single process, the game with pid 50. Adding
// another process that can be trimmed to Machine would change this text.
const QString kMemoryDone = "Memory Boost applied: 1 background process working set(s) trimmed.";
const QString kGpuDone =
    "GPU Performance set to High performance for NebulaRacer.exe. Restart the app/game for Windows to apply it.";
const QString kNetworkDone = "Network Boost applied: TCP Auto-Tuning set to Normal and RSS enabled.";

// powercfg and netsh as scripted answers that keep their state, and one game in the
// foreground with a large working set.
struct Machine {
    // The handlers set in the constructor capture this, so a Machine has to stay where it was
    // built: a moved one would leave them reading the old object. Tests declare it before the
    // page, so the page is destroyed first.
    FakePlatformBuilder fakes;
    std::string plan = "381b4222-f694-41f0-9685-ff5bb260df2e";
    // Two words, the auto-tuning level and then the RSS state, separated by one space. Both netsh
    // handlers rely on this layout.
    std::string tcp = "normal disabled";
    // Read on each /setactive call, so a test can switch it on after the machine and the page
    // exist.
    bool deny_plan = false;
    // A pointer, because the platform can only be built once the constructor has filled the fakes.
    // As the last member it is destroyed first, while the fakes and the strings the handlers use
    // still exist.
    std::unique_ptr<ScopedPlatform> scope;

    Machine()
    {
        auto& run = fakes.commands();
        run.on({"powercfg", "/getactivescheme"}, FakeCommandRunner::Handler([this](const CommandSpec&) {
                   return Result<CommandRun>(FakeCommandRunner::output("Power Scheme GUID: " + plan + "  (Plan)\r\n"));
               }));
        // The two words match the start of a command, whatever follows them: both "/setactive
        // SCHEME_MIN" and "/setactive" with a GUID arrive here. A refusal returns exit code 1 and
        // leaves plan unchanged.
        run.on({"powercfg", "/setactive"}, FakeCommandRunner::Handler([this](const CommandSpec& spec) {
                   if (deny_plan)
                       return Result<CommandRun>(FakeCommandRunner::output("", "Access is denied.\r\n", 1));
                   // The alias SCHEME_MIN is turned into the GUID of the High performance plan,
                   // since the next /getactivescheme has to report a GUID. A restore passes a GUID
                   // itself, which is stored as given.
                   plan = spec.args[1] == "SCHEME_MIN" ? "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c" : spec.args[1];
                   return Result<CommandRun>(FakeCommandRunner::output(""));
               }));
        run.on({"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::Handler([this](const CommandSpec&) {
                   // For "normal disabled" the space is at 6: substr(7) gives the RSS state
                   // "disabled" and substr(0, 6) the level "normal".
                   const auto cut = tcp.find(' ');
                   return Result<CommandRun>(FakeCommandRunner::output(
                       "Receive-Side Scaling State : " + tcp.substr(cut + 1)
                       + "\r\nReceive Window Auto-Tuning Level : " + tcp.substr(0, cut) + "\r\n"));
               }));
        run.on({"netsh", "interface", "tcp", "set", "global"},
               FakeCommandRunner::Handler([this](const CommandSpec& spec) {
                   // The arguments are interface, tcp, set, global, then the two settings, so the
                   // positions 4 and 5 are fixed. "autotuninglevel=" has 16 characters and "rss="
                   // has 4: "autotuninglevel=normal" and "rss=enabled" become "normal enabled",
                   // which the next show reports.
                   tcp = spec.args[4].substr(16) + " " + spec.args[5].substr(4);
                   return Result<CommandRun>(FakeCommandRunner::output("Ok.\r\n"));
               }));
        // The process and the window below belong together through pid 50. That link is what lets
        // the page get from the foreground window 900 to the path in kGame.
        FakeProcess game;
        game.info.pid = 50;
        game.info.name = "NebulaRacer.exe";
        game.info.exe = kGame;
        game.info.user = "player";
        game.info.residentBytes = 1u << 30;
        fakes.processes().add(game);
        FakeWindowSystem::Window window;
        window.id = 900;
        window.thread = 7;
        window.pid = 50;
        fakes.windows().addWindow(window);
        // The fakes stay in use after the build: tests go on adding windows and processes, denying
        // registry access and replacing scripted answers through the fakes member, and the page
        // sees those changes.
        scope = std::make_unique<ScopedPlatform>(fakes.build());
    }

    // Makes the page remember the game at once, by calling the method directly instead of waiting
    // for the 250 ms timer. The foreground is then cleared: the remembered path has to outlast
    // that, and the game is left in the background, where the memory step is expected to trim it.
    void bring_game_forward(BoostPage& page)
    {
        fakes.windows().setForeground(900);
        page._remember_last_non_zaruza_app();
        fakes.windows().setForeground(std::nullopt);
    }

    // Each recorded call as one line, program first, for comparison with literal command lines. An
    // argument that contains a space cannot be told from two arguments here. The list reaches back
    // to the last clearCalls() or to the start of the test.
    QStringList commands()
    {
        QStringList out;
        for (const CommandSpec& spec : fakes.commands().calls()) {
            QStringList words{QString::fromStdString(spec.program)};
            for (const auto& a : spec.args)
                words << QString::fromStdString(a);
            out << words.join(QLatin1Char(' '));
        }
        return out;
    }
};

// Returns a reference into the shared tables, not a copy, because the page keeps the address of
// the table it is given.
const TextTable& eng() { return TEXTS().at(QStringLiteral("eng")); }

// Ticks the rows in the order of the list, as separate changes, so a test can choose a tick order
// that differs from the display order. A key that is not a row would make item() return null, so
// pass row keys only.
void tick(BoostPage& page, const QStringList& keys)
{
    for (const QString& key : keys)
        page.item(key)->setChecked(true);
}

}  // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for each row
// of it. The tests build their own Machine and page, so fake state does not pass from row to row;
// the UI scale and font family are global and have to be put back by the test that changes them.
class TestBoostPage : public QObject {
    Q_OBJECT

private slots:
    // Checks the page as the constructor leaves it, before any apply(): the light colours, the
    // Italian table, nothing ticked, and the literal captions below.
    void construction()
    {
        Machine m;
        BoostPage page;
        // Addresses are compared, not contents: the page has to point at the shared table itself.
        // The theming test depends on the same identity.
        QCOMPARE(page.colors, &THEMES().light);
        QCOMPARE(page.texts, &TEXTS().at(QStringLiteral("ita")));
        QVERIFY(page._foreground_timer->isActive());
        QCOMPARE(page._foreground_timer->interval(), 250);
        // Only the maximum is 483, so the card can become smaller when the page runs out of
        // height. The button differs: its equal minimum and maximum of 42 fix its height.
        QCOMPARE(page.options->maximumHeight(), 483);
        QCOMPARE(page.boost_btn->minimumHeight(), 42);
        QCOMPARE(page.boost_btn->maximumHeight(), 42);
        QStringList keys, captions;
        // The loop follows the order in which items holds the rows, so the comparison of keys
        // after it also checks the display order.
        for (const auto& [key, option] : page.items) {
            keys << key;
            captions << option->text();
            QCOMPARE(option->minimumHeight(), 27);
            QVERIFY(!option->isChecked());
            QVERIFY(option->label->wordWrap());
        }
        QCOMPARE(keys, (QStringList{"memory", "cpu", "gpu", "network"}));
        QCOMPARE(captions, (QStringList{"Memory", "CPU Performance", "GPU Performance", "Network"}));
        QCOMPARE(page.title->text(), QStringLiteral("Boost"));
        QCOMPARE(page.boost_btn->text(), QStringLiteral("Get Boosted"));
        QCOMPARE(page.status->text(), QStringLiteral("Select one or more options, then press Get Boosted."));
        QCOMPARE(page.status->textFormat(), Qt::PlainText);
        QCOMPARE(page.title->font().bold(), true);
        QCOMPARE(page.subtitle->font().pointSizeF(), ui_pt(8));

        // The watch runs although the page was never shown.
        m.fakes.windows().setForeground(900);
        // The comparison is retried because the path appears only when the 250 ms timer next
        // fires. Until then the optional is empty and value_or gives an empty string.
        TRY_COMPARE(page.actions()._last_non_zaruza_exe.value_or(QString()), QString::fromStdString(kGame));
    }

    void nothing_ticked_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Italian") << "ita";
        QTest::newRow("English") << "eng";
    }

    // Pressing the button with no row ticked replaces the prompt with the request to select one
    // and stops there. The three empty logs show that no tool was run, no process trimmed and no
    // registry value written.
    void nothing_ticked()
    {
        QFETCH(QString, language);
        const TextTable& t = TEXTS().at(language);

        Machine m;
        BoostPage page;
        page.apply(THEMES().light, t);
        QCOMPARE(page.status->text(), t["boost_prompt"]);
        page.boost_btn->click();
        QCOMPARE(page.status->text(), t["boost_select_one"]);
        QVERIFY(m.fakes.commands().calls().empty());
        QVERIFY(m.fakes.processes().calls().empty());
        QVERIFY(m.fakes.registry().writes().empty());
    }

    // A CPU or network step alone costs three commands: read the state, change it, read it again
    // to verify. Both together make 6, while the memory and GPU steps run none. The last two rows
    // tick in opposite orders and expect the same status, so the run order does not depend on the
    // ticking.
    void runs_the_ticked_steps_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("commands");

        QTest::newRow("memory alone") << QStringList{"memory"} << kMemoryDone << 0;
        QTest::newRow("cpu alone") << QStringList{"cpu"} << kCpuDone << 3;
        QTest::newRow("gpu alone") << QStringList{"gpu"} << kGpuDone << 0;
        QTest::newRow("network alone") << QStringList{"network"} << kNetworkDone << 3;
        const QString all = QStringList{kCpuDone, kMemoryDone, kGpuDone, kNetworkDone}.join(' ');
        QTest::newRow("all, display order") << QStringList{"memory", "cpu", "gpu", "network"} << all << 6;
        QTest::newRow("all, ticked backwards") << QStringList{"network", "gpu", "cpu", "memory"} << all << 6;
    }

    void runs_the_ticked_steps()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, status);
        QFETCH(int, commands);

        Machine m;
        BoostPage page;
        page.apply(THEMES().light, eng());
        // The GPU step needs a remembered app, so this has to come before the button is pressed.
        m.bring_game_forward(page);
        tick(page, ticked);
        page.boost_btn->click();
        QCOMPARE(page.status->text(), status);
        QCOMPARE(int(m.fakes.commands().calls().size()), commands);
        // The one trim and the one registry write are expected only when their own row is ticked,
        // which shows that an unticked step leaves its facility alone.
        QCOMPARE(m.fakes.processes().calls().size(), size_t(ticked.contains("memory") ? 1 : 0));
        QCOMPARE(m.fakes.registry().writes().size(), size_t(ticked.contains("gpu") ? 1 : 0));
        // The button has to be usable again once the run is over.
        QVERIFY(page.boost_btn->isEnabled());
    }

    // Two runs on one page. In each the first failure ends the run and its message alone fills the
    // status, while the effects of steps already done remain.
    void a_failing_step_ends_the_run()
    {
        Machine m;
        BoostPage page;
        page.apply(THEMES().light, eng());
        m.bring_game_forward(page);

        // The CPU step fails: netsh never runs.
        m.deny_plan = true;
        tick(page, {"cpu", "network"});
        page.boost_btn->click();
        QCOMPARE(page.status->text(), QStringLiteral("CPU Performance could not be applied: Access is denied."));
        // Only the reading and the refused switch are in the log: there is no verifying read after
        // a refusal, and no netsh call.
        QCOMPARE(m.commands(), (QStringList{"powercfg /getactivescheme", "powercfg /setactive SCHEME_MIN"}));

        // The GPU step fails after the memory step: the trim stays done.
        page.item("cpu")->setChecked(false);
        // The CPU and network rows are unticked before the second run, because deny_plan is still
        // on and the CPU step would fail ahead of the GPU step.
        page.item("network")->setChecked(false);
        tick(page, {"memory", "gpu"});
        m.fakes.registry().denyAccess(Hive::CurrentUser, kGpuKey);
        page.boost_btn->click();
        QCOMPARE(page.status->text(),
                 QStringLiteral("GPU Performance could not be applied: access to registry key is denied"));
        // The success of the memory step is not in the status, so the trim log has to prove that
        // it ran. The log covers the whole test, so its single entry also shows that the first run
        // trimmed nothing.
        QCOMPARE(m.fakes.processes().calls(), std::vector<std::string>{"trim 50"});
    }

    // The game is deliberately not brought forward, so the GPU step has no app to work on and must
    // refuse before writing. The expected text is Italian although the English table is applied:
    // messages from the steps do not follow the language of the page.
    void gpu_refusal_with_nothing_remembered()
    {
        Machine m;
        BoostPage page;
        page.apply(THEMES().light, eng());
        tick(page, {"gpu"});
        page.boost_btn->click();
        QCOMPARE(page.status->text(),
                 QStringLiteral("GPU Boost: avvia prima il gioco/app, poi torna a ZARUZA con Alt+Tab."));
        QVERIFY(m.fakes.registry().writes().empty());
    }

    // Ticking the GPU row shows its instruction. Unticking it brings the prompt back only when no
    // row is left ticked; with memory still ticked the instruction stays, and so do the messages
    // of a run. The other rows do not touch the status.
    void gpu_row_status_rules_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("steps");  // "+key" ticks, "-key" unticks
        QTest::addColumn<QString>("status");

        const TextTable& ita = TEXTS().at(QStringLiteral("ita"));
        QTest::newRow("gpu ticked") << "eng" << QStringList{"+gpu"} << eng()["gpu_instruction"];
        QTest::newRow("gpu ticked, Italian") << "ita" << QStringList{"+gpu"} << ita["gpu_instruction"];
        QTest::newRow("gpu ticked and unticked") << "eng" << QStringList{"+gpu", "-gpu"} << eng()["boost_prompt"];
        QTest::newRow("gpu ticked and unticked, Italian")
            << "ita" << QStringList{"+network", "+gpu", "-network", "-gpu"} << ita["boost_prompt"];
        QTest::newRow("gpu unticked while memory is ticked")
            << "eng" << QStringList{"+memory", "+gpu", "-gpu"} << eng()["gpu_instruction"];
        QTest::newRow("other rows leave the status")
            << "eng" << QStringList{"+memory", "+cpu", "+network", "-cpu"} << eng()["boost_prompt"];
        QTest::newRow("a run's messages stay when gpu is unticked")
            << "eng" << QStringList{"+memory", "+gpu", "run", "-gpu"} << kMemoryDone + ' ' + kGpuDone;
    }

    void gpu_row_status_rules()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, steps);
        QFETCH(QString, status);

        Machine m;
        BoostPage page;
        page.apply(THEMES().light, TEXTS().at(language));
        m.bring_game_forward(page);
        for (const QString& step : steps) {
            // "run" has to be tested before the general case, which would cut it to the key "un"
            // and get no row. In "+gpu" the first character gives the state and mid(1) the key.
            if (step == "run")
                page.boost_btn->click();
            else
                page.item(step.mid(1))->setChecked(step.startsWith('+'));
        }
        QCOMPARE(page.status->text(), status);
    }

    void language_switch()
    {
        Machine m;
        BoostPage page;
        QStringList tips;
        for (const auto& [key, option] : page.items)
            tips << option->label->toolTip();
        // The indices follow the display order memory, cpu, gpu, network, so 2 is the GPU row and
        // 3 the network row.
        QVERIFY(tips[2].startsWith(QStringLiteral("GPU Boost: avvia prima")));
        QVERIFY(tips[3].startsWith(QStringLiteral("Network Boost: mantiene")));

        page.apply(THEMES().light, TEXTS().at(QStringLiteral("ara")));
        // Two applies in a row, to another language and then to English with other colours, so
        // that a tooltip changed by either would differ from the ones collected at construction.
        page.apply(THEMES().dark, eng());
        QStringList after;
        for (const auto& [key, option] : page.items) {
            after << option->label->toolTip();
            // The tooltip belongs to the caption alone; the check indicator beside it has none.
            QVERIFY(option->check->toolTip().isEmpty());
        }
        QCOMPARE(after, tips);
        QCOMPARE(page.item("cpu")->text(), eng()["cpu_performance"]);
        QCOMPARE(page.hint->text(), eng()["boost_hint"]);

        // With a row ticked a language change keeps the status; with none it shows the prompt.
        m.bring_game_forward(page);
        tick(page, {"gpu"});
        page.boost_btn->click();
        page.apply(THEMES().dark, TEXTS().at(QStringLiteral("ita")));
        QCOMPARE(page.status->text(), kGpuDone);
        page.item("gpu")->setChecked(false);
        // Overwrites whatever the unticking left in the status, so the German prompt expected
        // below can only come from apply().
        page.status->setText(QStringLiteral("something earlier"));
        page.apply(THEMES().dark, TEXTS().at(QStringLiteral("deu")));
        QCOMPARE(page.status->text(), TEXTS().at(QStringLiteral("deu"))["boost_prompt"]);
    }

    // Each fixed text of the page from its own key of the table applied, in its own colour; the
    // option captions keep their own fixed tooltips.
    void each_text_in_its_place_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("colour");  // key of the colour table
        QTest::addColumn<QString>("tooltip");  // how a caption's tooltip begins

        // The string literals are stored as QString by newRow's stream operator, which matches the
        // column types. The tooltip defaults to empty for the plain labels, whose branch of the
        // test does not use it.
        const auto row = [](const char* name, const char* language, const char* widget, const char* key,
                            const char* colour, const char* tooltip = "") {
            QTest::newRow(name) << language << widget << key << colour << tooltip;
        };
        row("title", "ita", "title", "boost", "text");
        row("subtitle", "ita", "subtitle", "boost_subtitle", "muted");
        row("options title", "ita", "options_title", "boost_options", "text");
        row("hint", "ita", "hint", "boost_hint", "muted");
        row("status", "ita", "status", "boost_prompt", "muted");
        row("memory caption", "ita", "memory", "memory", "text", "Free up memory");
        row("cpu caption", "ita", "cpu", "cpu_performance", "text", "Prepare CPU");
        row("gpu caption", "ita", "gpu", "gpu_performance", "text", "GPU Boost:");
        row("network caption", "ita", "network", "network", "text", "Network Boost:");
        row("subtitle, Spanish", "spa", "subtitle", "boost_subtitle", "muted");
        row("gpu caption, Russian", "rus", "gpu", "gpu_performance", "text", "GPU Boost:");
        row("network caption, Russian", "rus", "network", "network", "text", "Network Boost:");
    }

    // Applies light and English first and then the table under test in dark, so a text or colour
    // that apply() failed to replace would still show the first values.
    void each_text_in_its_place()
    {
        QFETCH(QString, language);
        QFETCH(QString, widget);
        QFETCH(QString, key);
        QFETCH(QString, colour);
        QFETCH(QString, tooltip);

        Machine m;
        BoostPage page;
        const ThemeColors& c = THEMES().dark;
        const TextTable& t = TEXTS().at(language);
        page.apply(THEMES().light, eng());
        page.apply(c, t);
        // Without this an empty entry in the table would match an empty widget and the row would
        // pass.
        QVERIFY(!t[key].isEmpty());
        // item() returns null for a name that is not a row, such as "title", which sends that data
        // row on to the labels below. An option is finished here.
        if (ResponsiveCheckOption* option = page.item(widget)) {
            QCOMPARE(option->text(), t[key]);
            QCOMPARE(option->label->styleSheet(), "color:" + c[colour] + "; background:transparent; border:none;");
            QVERIFY2(option->label->toolTip().startsWith(tooltip), qPrintable("tooltip: " + option->label->toolTip()));
            return;
        }
        const std::pair<const char*, QLabel*> labels[] = {{"title", page.title},
                                                          {"subtitle", page.subtitle},
                                                          {"options_title", page.options_title},
                                                          {"hint", page.hint},
                                                          {"status", page.status}};
        QLabel* label = nullptr;
        for (const auto& [name, l] : labels) {
            if (widget == QLatin1String(name))
                label = l;
        }
        // A widget name in the data that matches no label ends the row here, before the null
        // pointer is used.
        QVERIFY(label);
        QCOMPARE(label->text(), t[key]);
        QCOMPARE(label->styleSheet(), "color:" + c[colour] + "; border:none;");
    }

    // The GPU step works on, and names, the last app that was in the foreground and was neither
    // the program itself nor the shell.
    void gpu_step_names_the_last_app_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("visits");  // windows brought forward, in order
        QTest::addColumn<QString>("exe");

        // The path expected is that of the last visited window that counts: going to the program
        // itself or the shell after the game keeps the game, while going to another app replaces
        // it.
        const QString game = QString::fromStdString(kGame);
        const QString other = QStringLiteral("E:\\Games\\Star Drift\\StarDrift.exe");
        QTest::newRow("the game, then the program") << "ita" << QStringList{"game", "own"} << game;
        QTest::newRow("the game, then the shell") << "eng" << QStringList{"game", "shell"} << game;
        QTest::newRow("the game, then another") << "eng" << QStringList{"game", "other", "own"} << other;
    }

    void gpu_step_names_the_last_app()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, visits);
        QFETCH(QString, exe);

        Machine m;
        // The third number of each window is its pid: 50 is the game, 60 and 70 are the processes
        // added below, and 1 is used for the program itself. The names are the words of the visits
        // column.
        const std::pair<const char*, FakeWindowSystem::Window> windows[] = {{"game", {900, 7, 50, {}, true}},
                                                                            {"own", {901, 8, 1, {}, true}},
                                                                            {"shell", {902, 9, 60, {}, true}},
                                                                            {"other", {903, 10, 70, {}, true}}};
        for (const auto& [name, window] : windows) {
            if (window.id != 900)  // the game's, which the machine has already
                m.fakes.windows().addWindow(window);
        }
        FakeProcess shell;
        shell.info.pid = 60;
        shell.info.exe = "C:\\Windows\\explorer.exe";
        m.fakes.processes().add(shell);
        FakeProcess other;
        other.info.pid = 70;
        other.info.exe = "E:\\Games\\Star Drift\\StarDrift.exe";
        m.fakes.processes().add(other);

        BoostPage page;
        page.apply(THEMES().light, TEXTS().at(language));
        // The page is told to look after each visit, not just at the end, since an app that was in
        // front only for a moment must still be remembered.
        for (const QString& visit : visits) {
            for (const auto& [name, window] : windows) {
                if (visit == QLatin1String(name))
                    m.fakes.windows().setForeground(window.id);
            }
            page._remember_last_non_zaruza_app();
        }
        tick(page, {"gpu"});
        page.boost_btn->click();
        // The status shows the file name only, so "E:\Games\Star Drift\StarDrift.exe" gives
        // "StarDrift.exe". The registry value is named with the full path, as checked at the end.
        const QString name = exe.mid(exe.lastIndexOf('\\') + 1);
        QCOMPARE(page.status->text(),
                 "GPU Performance set to High performance for " + name
                     + ". Restart the app/game for Windows to apply it.");
        const auto writes = m.fakes.registry().writes();
        QCOMPARE(writes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(writes[0].name), exe);
    }

    // After a run of all four steps, each operation the page hands on to its actions (the three
    // restores of the shutdown and the command runners Gaming Mode uses) does its own work alone.
    void each_forwarded_operation_does_its_own_work_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("gpu_restored");

        // The restores of the plan and of the TCP settings read the current state first and then
        // send back the values found before the boost, here the initial plan GUID and "normal
        // disabled" of Machine. The GPU restore uses the registry and runs no command.
        QTest::newRow("power-plan restore")
            << "restore_cpu_boost"
            << QStringList{"powercfg /getactivescheme", "powercfg /setactive 381b4222-f694-41f0-9685-ff5bb260df2e"}
            << false;
        QTest::newRow("GPU restore") << "restore_gpu_boost" << QStringList{} << true;
        QTest::newRow("network restore") << "restore_network_boost"
                                         << QStringList{"netsh interface tcp show global",
                                                        "netsh interface tcp set global autotuninglevel=normal "
                                                        "rss=disabled"}
                                         << false;
        QTest::newRow("powercfg") << "_run_powercfg" << QStringList{"powercfg /getactivescheme"} << false;
        QTest::newRow("netsh") << "_run_netsh" << QStringList{"netsh interface tcp show global"} << false;
    }

    void each_forwarded_operation_does_its_own_work()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, commands);
        QFETCH(bool, gpu_restored);

        Machine m;
        BoostPage page;
        page.apply(THEMES().light, TEXTS().at(QStringLiteral("ita")));
        m.bring_game_forward(page);
        tick(page, {"memory", "cpu", "gpu", "network"});
        page.boost_btn->click();
        QCOMPARE(page.status->text(), QStringList({kCpuDone, kMemoryDone, kGpuDone, kNetworkDone}).join(' '));
        // Forgets the commands of the run, so that only those of the operation are compared. The
        // registry log is not cleared, so its length is kept and compared as a difference.
        m.fakes.commands().clearCalls();
        const auto writes = m.fakes.registry().writes().size();

        if (operation == u"restore_cpu_boost")
            page.restore_cpu_boost();
        else if (operation == u"restore_gpu_boost")
            page.restore_gpu_boost();
        else if (operation == u"restore_network_boost")
            page.restore_network_boost();
        else if (operation == u"_run_powercfg")
            (void)page._run_powercfg({"/getactivescheme"});
        else
            (void)page._run_netsh({"interface", "tcp", "show", "global"});

        QCOMPARE(m.commands(), commands);
        // Removing a value counts as a write in the fake registry, so the GPU restore adds exactly
        // one entry and the other operations none.
        QCOMPARE(m.fakes.registry().writes().size(), writes + (gpu_restored ? 1 : 0));
        // The game had no preference before the run, so restoring means that the value is gone.
        // Only NotFound counts as that; a query that fails in another way is not taken for a
        // restore.
        const auto gpu = m.fakes.registry().query(Hive::CurrentUser, kGpuKey, kGame);
        QVERIFY2(gpu_restored == (!gpu.ok() && gpu.kind() == ErrorKind::NotFound),
                 gpu_restored ? "the GPU preference of the game is still set"
                              : "the GPU preference of the game was removed");
    }

    void theming_data()
    {
        QTest::addColumn<int>("table");  // 0 light, 1 dark, 2 signature, 3 a copy of signature
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("button");

        const ThemeTables& t = THEMES();
        // Builds the whole expected style sheet of the button. Only the background, the text
        // colour and the hover colour differ between themes; the 10pt is the size at the standard
        // scale.
        const auto sheet = [](const ThemeColors& c, const QString& bg, const char* fg) {
            return "QPushButton { background:" + bg + "; color:" + fg
                + "; border:none; border-radius:8px; font:700 10pt 'Segoe UI'; } QPushButton:hover { background:"
                + c.border_strong + "; }";
        };
        // The accent is the primary colour in light, the ring colour in dark and green in
        // signature. The last row has the same colours as signature but expects its primary with
        // white text, so the special treatment goes by the address of the table and not by its
        // contents.
        QTest::newRow("light") << 0 << t.light.primary << sheet(t.light, t.light.primary, "#FFFFFF");
        QTest::newRow("dark") << 1 << t.dark.ring << sheet(t.dark, t.dark.primary, "#FFFFFF");
        QTest::newRow("signature") << 2 << t.signature.green << sheet(t.signature, t.signature.green, "#10122A");
        QTest::newRow("a copy of signature")
            << 3 << t.signature.primary << sheet(t.signature, t.signature.primary, "#FFFFFF");
    }

    void theming()
    {
        QFETCH(int, table);
        QFETCH(QString, accent);
        QFETCH(QString, button);

        Machine m;
        // Declared before the page, so it outlives it: the page keeps a pointer to the table it
        // was given, as the comparison of page.colors below shows.
        const ThemeColors copy = THEMES().signature;
        const ThemeColors* tables[] = {&THEMES().light, &THEMES().dark, &THEMES().signature, &copy};
        const ThemeColors& c = *tables[table];
        BoostPage page;
        page.apply(c, eng());
        QCOMPARE(page.colors, &c);
        QCOMPARE(page.boost_btn->styleSheet(), button);
        QCOMPARE(page.boost_btn->text(), eng()["get_boosted"]);
        const QString card =
            "QFrame { background:" + c.card + "; border:1px solid " + c.border + "; border-radius:9px; }";
        QCOMPARE(page.hero->styleSheet(), card);
        QCOMPARE(page.options->styleSheet(), card);
        QCOMPARE(page.subtitle->styleSheet(), "color:" + c.muted + "; border:none;");
        for (const auto& [key, option] : page.items) {
            QCOMPARE(option->check->mark()->styleSheet(),
                     "QLabel { color:" + accent + "; background:transparent; border:none; }");
            // Only the background and border of the indicator are looked for, so the rest of its
            // style sheet may change without breaking this test.
            QVERIFY(option->check->styleSheet().contains("background:" + c.primary_soft + "; border:1px solid "
                                                         + c.border_strong));
            QCOMPARE(option->label->styleSheet(), "color:" + c.text + "; background:transparent; border:none;");
        }
    }

    void button_font_follows_scale_and_family_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("font");

        QTest::newRow("compact") << "compact"
                                 << "Segoe UI"
                                 << "font:700 9pt 'Segoe UI';";
        QTest::newRow("standard") << "standard"
                                  << "Segoe UI"
                                  << "font:700 10pt 'Segoe UI';";
        QTest::newRow("large") << "large"
                               << "Segoe UI"
                               << "font:700 11.5pt 'Segoe UI';";
        QTest::newRow("Arabic") << "standard"
                                << "Cairo"
                                << "font:700 10pt 'Cairo';";
    }

    void button_font_follows_scale_and_family()
    {
        QFETCH(QString, scale);
        QFETCH(QString, family);
        QFETCH(QString, font);

        Machine m;
        BoostPage page;
        // Scale and family have to be set before apply(), which writes them into the button's
        // style sheet. Standard gives 10pt, compact 9pt and large 11.5pt.
        set_ui_scale_mode(scale);
        set_ui_font_family(family);
        page.apply(THEMES().light, eng());
        // Put back before the check, because a failing QVERIFY2 returns from the function at once
        // and the following tests would run with this scale and font.
        set_ui_scale_mode(QStringLiteral("standard"));
        set_ui_font_family(DEFAULT_FONT_FAMILY);
        QVERIFY2(page.boost_btn->styleSheet().contains(font), qPrintable(page.boost_btn->styleSheet()));
    }

    // The card keeps its 483 px while the page has the room, and gives some of it up rather
    // than letting a long status run over it or push the button out of the page.
    void long_status_fits_the_page_data()
    {
        QTest::addColumn<bool>("long_status");
        QTest::addColumn<int>("card");
        // With the prompt the card has to be exactly 483 px high. The 0 in the next row means that
        // the height is not checked, as it then depends on how much room the long status takes.
        QTest::newRow("the prompt") << false << 483;
        QTest::newRow("four messages") << true << 0;
    }

    void long_status_fits_the_page()
    {
        QFETCH(bool, long_status);
        QFETCH(int, card);

        Machine m;
        BoostPage page;
        page.apply(THEMES().light, eng());
        if (long_status)
            page.status->setText(QStringList{kCpuDone, kMemoryDone, kGpuDone, kNetworkDone}.join(' '));
        page.resize(295, 670);  // the page in a main window of the standard size
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, test_patience::HANG_MS));
        // Makes the layout work out any pending geometry now, so the rectangles read below belong
        // to the current text and size.
        page.layout()->activate();
        const QRect status = page.status->geometry();
        QVERIFY(status.top() > page.options->geometry().bottom());
        // The height needed by the wrapped text at the width it got; a smaller label would cut off
        // its last lines.
        QVERIFY(status.height() >= page.status->heightForWidth(status.width()));
        QVERIFY(page.boost_btn->geometry().top() > status.bottom());
        // QRect::bottom() is the last row inside the rectangle, so in a page 670 px high the
        // button may end at 669 at most.
        QVERIFY(page.boost_btn->geometry().bottom() < page.height());
        if (card)
            QCOMPARE(page.options->height(), card);
    }

    void tool_output_is_shown_as_plain_text()
    {
        Machine m;
        // Replaces the machine's own answer for /setactive, while its /getactivescheme stays in
        // use. The tool fails with code 5 and has written only to standard output, so the message
        // has to take its detail from there.
        m.fakes.commands().on({"powercfg", "/setactive"},
                              FakeCommandRunner::output("<b>Zugriff verweigert</b> & <br>", "", 5));
        BoostPage page;
        page.apply(THEMES().light, eng());
        tick(page, {"cpu"});
        page.boost_btn->click();
        QCOMPARE(page.status->text(),
                 QStringLiteral("CPU Performance could not be applied: <b>Zugriff verweigert</b> & <br>"));
        // Checked again after the run: with plain text the tags in the tool's output appear as
        // characters instead of being rendered.
        QCOMPARE(page.status->textFormat(), Qt::PlainText);
    }
};

// Creates the application object that the widgets need and runs the test class. The moc output is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestBoostPage)
#include "test_boost_page.moc"
