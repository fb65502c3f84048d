// What the user picks on the Gaming Mode page, followed into the session it starts: a game
// from the list or one chosen by hand with the file dialog, each profile button, each option
// row, and the texts the page shows for them. Every widget is found by the caption the user
// reads, so a caption on the wrong row shows as a wrong choice.

#include "../tools/patience.h"

#include "boost/boost_page.h"
#include "core/json_file.h"
#include "core/paths.h"
#include "gaming/gaming_mode_page.h"
#include "platform/testing/fake_platform_builder.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/zaruza_combo_box.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

const QString kChosenHost = QStringLiteral("D:/Games/Chosen/chosen.exe");  // as the dialog answers
// The same path in Windows form. The fake file system, the launch and the record's exe and target
// are all checked against this spelling, so the page has to turn the dialog's slashes round before
// it uses the answer.
const QString kChosen = QStringLiteral("D:\\Games\\Chosen\\chosen.exe");
// Compared with the filter of every row that opens the dialog, the Italian ones included, so the
// page is expected to pass this text untranslated.
const QString kFilter = QStringLiteral("Windows programs (*.exe)");

// One list serves both the fake files laid down in init() and the scan hook in choices(), so each
// scanned game has a file behind it. The order matters: "pick" steps count on it.
const GameList& scanned()
{
    // Only Alpha has a launch address. Starting it must open that address, while the empty one of
    // Beta and Gamma makes the page start the exe itself.
    static const GameList games{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", "steam://rungameid/1"},
                                {"Beta", "C:\\Games\\B\\b.exe", "Epic", ""},
                                {"Gamma", "C:\\Games\\C\\c.exe", "GOG", ""}};
    return games;
}

// Reads the same table that choices() hands to the page, so a row checks which text is shown and
// in which language, not how it is worded.
QString text(const QString& language, const char* key) { return TEXTS().at(language)[key]; }

// Flattens a game entry to one comparable line; Beta gives "Beta|C:\Games\B\b.exe|Epic|", with an
// empty last part. An absent key reads "<missing>", so it cannot pass for an empty value.
QString entryLine(const Json& game)
{
    QStringList parts;
    // The order is relied on later: choices() takes the exe from the expected line as section 1,
    // counted from 0.
    for (const char* key : {"name", "exe", "provider", "launch"})
        parts << QString::fromStdString(game.value(key, std::string("<missing>")));
    return parts.join('|');
}

QStringList textList(const Json& list)
{
    QStringList out;
    for (const Json& item : list)
        out << QString::fromStdString(item.get<std::string>());
    return out;
}

// Puts the scan body and the file dialog back when a row ends.
struct HooksGuard {
    // Both hooks are shared by all pages, and the copies are taken when the guard is built, so it
    // has to exist before a row replaces them.
    GamingModePage::Discover discovery = GamingModePage::game_discovery();
    GamingModePage::OpenFileDialog dialog = GamingModePage::open_file_dialog();
    // Runs on every way out of a row, also the early return of a failed QVERIFY. Without it the
    // dialog hook would outlive the local variables it refers to.
    ~HooksGuard()
    {
        GamingModePage::game_discovery() = discovery;
        GamingModePage::open_file_dialog() = dialog;
    }
};

}  // namespace

// Each row gets its own fakes, page and session file; only the temporary base folder is shared by
// the whole class. choices_data() describes the choices and choices() plays them on real widgets.
class TestGamingPageChoices : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept after the platform is built, because a row still adds a process and reads back launches
    // and opened addresses through it.
    std::unique_ptr<FakePlatformBuilder> m_fakes;
    std::unique_ptr<ScopedPlatform> m_scope;

    QString sessionFile() const { return m_dir.filePath("zaruza_gaming_session.json"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Moves the application's own files into the temporary folder, so the page writes its
        // session record where sessionFile() looks.
        set_base_for_testing(m_dir.path());
    }

    // Qt Test calls this before each data row, so clocks, files and command scripts never carry
    // over from one row to the next.
    void init()
    {
        m_fakes = std::make_unique<FakePlatformBuilder>();
        m_fakes->clock().setWallClock(1700000000.0);
        m_fakes->clock().setMonotonic(1000.0);
        // The page will not start a game whose file is gone, so every game a row can choose needs
        // a file.
        for (const GameEntry& game : scanned())
            m_fakes->files().addFileOfSize(game.exe.toStdString(), 1024);
        m_fakes->files().addFileOfSize(kChosen.toStdString(), 1024);
        // Every step of a session succeeds, so each shows its own fixed message.
        auto& run = m_fakes->commands();
        // Only the beginning of a command is scripted: "/setactive" below answers whichever plan
        // is named after it.
        run.on({"powercfg", "/getactivescheme"},
               FakeCommandRunner::output("Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n"));
        run.on({"powercfg", "/setactive"}, FakeCommandRunner::output(""));
        run.on({"netsh", "interface", "tcp", "show", "global"},
               FakeCommandRunner::output("Receive-Side Scaling State          : disabled\r\n"
                                         "Receive Window Auto-Tuning Level    : experimental\r\n"));
        run.on({"netsh", "interface", "tcp", "set", "global"}, FakeCommandRunner::output("Ok.\r\n"));
        m_scope = std::make_unique<ScopedPlatform>(m_fakes->build());
    }

    void cleanup()
    {
        // The installed platform is built from m_fakes, so it is taken down before the next init()
        // replaces them.
        m_scope.reset();
        // A row that fails halfway leaves its record behind, and the next page would offer to
        // restore it instead of starting a session.
        QFile::remove(sessionFile());
    }

    // Steps, in order: "scan" (the list fills with Alpha, Beta and Gamma), "pick:<index>" in
    // the list, "browse" (the file dialog answers with the chosen program), "button:<caption>"
    // of a profile, "tick:<caption>" and "untick:<caption>" of an option row; then the start
    // button. With a session started, the game's process appears for one watch tick and the
    // end button ends the session.
    void choices_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("startProfile");  // the settings' gaming profile
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("dialog");  // the caption the file dialog got; empty: none opened
        QTest::addColumn<QString>("status");  // the status line once the start button was pressed
        QTest::addColumn<QStringList>("launched");  // "start <program>" and "open <address>"
        QTest::addColumn<QString>("game");  // the record's game, "name|exe|provider|launch"; empty: no session
        // This column and the next two are compared only when a session starts; rows where the
        // start is refused leave them empty.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("activeGame");

        // The record's keys are compared as ordered lists, so they must come in this order
        // whichever way the rows were ticked. Recommended adds apps to Minimal, and Extreme adds
        // memory and network.
        const QStringList recommended{"cpu", "gpu", "priority", "apps"};
        const QStringList minimal{"cpu", "gpu", "priority"};
        const QStringList all{"cpu", "gpu", "priority", "apps", "memory", "network"};
        const QString alpha = "Alpha|C:\\Games\\A\\a.exe|Steam|steam://rungameid/1";
        const QString beta = "Beta|C:\\Games\\B\\b.exe|Epic|";
        const QString gamma = "Gamma|C:\\Games\\C\\c.exe|GOG|";
        const QString chosen = "chosen|" + kChosen + "|Manual|";
        // A successful start leaves the status line alone, so rows with a session expect the text
        // left by the last scan or choice, here with the count of 3 scanned games.
        const QString found = fill(text("eng", "games_found"), {{"count", "3"}});
        const QString byHand = text("eng", "game_selected");
        const QStringList startChosen{"start " + kChosen};
        const QString caption = text("eng", "choose_game_title");

        // The game.
        QTest::newRow("the scanned Steam game")
            << "eng"
            << "recommended" << QStringList{"scan"} << "" << found << QStringList{"open steam://rungameid/1"} << alpha
            << "recommended" << recommended << "Alpha";
        // Index 1 is Beta because the list holds only games, with no heading entry at index 0.
        QTest::newRow("the second game picked in the list")
            << "eng"
            << "recommended" << QStringList{"scan", "pick:1"} << ""
            << fill(text("eng", "named_game_selected"), {{"name", "Beta"}}) << QStringList{"start C:\\Games\\B\\b.exe"}
            << beta << "recommended" << recommended << "Beta";
        QTest::newRow("the third game picked in the list, in Italian")
            << "ita"
            << "recommended" << QStringList{"scan", "pick:2"} << ""
            << fill(text("ita", "named_game_selected"), {{"name", "Gamma"}}) << QStringList{"start C:\\Games\\C\\c.exe"}
            << gamma << "recommended" << recommended << "Gamma";
        // The last choice wins: the program from the dialog replaces the Alpha that the scan had
        // selected.
        QTest::newRow("a program chosen by hand after the Steam game")
            << "eng"
            << "recommended" << QStringList{"scan", "browse"} << caption << byHand << startChosen << chosen
            << "recommended" << recommended << "chosen";
        // The provider of a program chosen by hand is recorded in the page's language, so the
        // expected line takes it from the Italian table.
        QTest::newRow("a program chosen by hand, in Italian")
            << "ita"
            << "recommended" << QStringList{"scan", "browse"} << text("ita", "choose_game_title")
            << text("ita", "game_selected") << startChosen
            << "chosen|" + kChosen + "|" + text("ita", "manual_provider") + "|"
            << "recommended" << recommended << "chosen";
        // The program chosen by hand goes in at the top and moves the others down: Chosen, Alpha,
        // Beta, Gamma. Index 1 is therefore Alpha here, while it is Beta after a scan alone.
        QTest::newRow("the Steam game picked again after a choice by hand")
            << "eng"
            << "recommended" << QStringList{"scan", "browse", "pick:1"} << caption
            << fill(text("eng", "named_game_selected"), {{"name", "Alpha"}}) << QStringList{"open steam://rungameid/1"}
            << alpha << "recommended" << recommended << "Alpha";

        // The profile buttons.
        QTest::newRow("Minimal") << "eng"
                                 << "extreme" << QStringList{"browse", "button:Minimal"} << caption << byHand
                                 << startChosen << chosen << "minimal" << minimal << "chosen";
        // Starting from Extreme, the button has to untick memory and network, not just tick what
        // Recommended contains.
        QTest::newRow("Recommended") << "eng"
                                     << "extreme" << QStringList{"browse", "button:" + text("eng", "recommended")}
                                     << caption << byHand << startChosen << chosen << "recommended" << recommended
                                     << "chosen";
        // Starts from Minimal, so apps, memory and network have to be added by the button.
        QTest::newRow("Extreme") << "eng"
                                 << "minimal" << QStringList{"browse", "button:Extreme"} << caption << byHand
                                 << startChosen << chosen << "extreme" << all << "chosen";
        // Only the profile's name changes: the three ticks that came from Minimal stay as they
        // are.
        QTest::newRow("Custom keeps the ticks")
            << "eng"
            << "minimal" << QStringList{"browse", "button:" + text("eng", "custom")} << caption << byHand << startChosen
            << chosen << "custom" << minimal << "chosen";
        QTest::newRow("Consigliato, in Italian")
            << "ita"
            << "extreme" << QStringList{"browse", "button:" + text("ita", "recommended")}
            << text("ita", "choose_game_title") << text("ita", "game_selected") << startChosen
            << "chosen|" + kChosen + "|" + text("ita", "manual_provider") + "|"
            << "recommended" << recommended << "chosen";
        // No profile button is pressed, so both name and ticks have to come from the settings
        // handed to the page.
        QTest::newRow("the settings' profile") << "eng"
                                               << "minimal" << QStringList{"browse"} << caption << byHand << startChosen
                                               << chosen << "minimal" << minimal << "chosen";

        // The option rows, each ticked alone.
        const char* const captions[] = {"game_cpu",  "game_gpu",    "game_priority",
                                        "game_apps", "game_memory", "game_network"};
        // Runs parallel to captions: entry i of both must mean the same option, and the loop's 6
        // is the length of both.
        const char* const keys[] = {"cpu", "gpu", "priority", "apps", "memory", "network"};
        // The custom profile starts with nothing ticked, so after one "tick" step the record must
        // hold exactly that key.
        for (int i = 0; i < 6; ++i)
            QTest::addRow("%s ticked alone", keys[i])
                << "eng"
                << "custom" << QStringList{"browse", QStringLiteral("tick:") + text("eng", captions[i])} << caption
                << byHand << startChosen << chosen << "custom" << QStringList{keys[i]} << "chosen";
        // The row is found by its Italian caption, yet the record keeps the language-neutral key
        // "network".
        QTest::newRow("network ticked alone, in Italian")
            << "ita"
            << "custom" << QStringList{"browse", "tick:" + text("ita", "game_network")}
            << text("ita", "choose_game_title") << text("ita", "game_selected") << startChosen
            << "chosen|" + kChosen + "|" + text("ita", "manual_provider") + "|"
            << "custom" << QStringList{"network"} << "chosen";
        // What remains equals Minimal's set, but the profile is recorded as custom: changing a
        // tick by hand does not look for a matching profile.
        QTest::newRow("apps unticked from Recommended")
            << "eng"
            << "recommended" << QStringList{"browse", "untick:" + text("eng", "game_apps")} << caption << byHand
            << startChosen << chosen << "custom" << minimal << "chosen";

        // What the start refuses.
        QTest::newRow("no game") << "eng"
                                 << "recommended" << QStringList{} << "" << text("eng", "invalid_game") << QStringList{}
                                 << ""
                                 << "" << QStringList{} << "";
        // A game has been chosen here, so the refusal can only come from the empty ticks. Nothing
        // is launched and no record is written.
        QTest::newRow("no option ticked, in Italian")
            << "ita"
            << "custom" << QStringList{"browse"} << text("ita", "choose_game_title")
            << text("ita", "select_optimization") << QStringList{} << ""
            << "" << QStringList{} << "";
    }

    // Plays the steps on the widgets, presses start, then follows the outcome: dialog, status,
    // launch, saved record, active view, one watch tick and the end of the session. A refused
    // start stops after the checks that nothing happened.
    void choices()
    {
        // Only the columns used in the steps or more than once are fetched; the others are fetched
        // by QTEST where they are compared.
        QFETCH(QString, language);
        QFETCH(QString, startProfile);
        QFETCH(QStringList, steps);
        QFETCH(QString, game);
        QFETCH(QStringList, selected);

        HooksGuard guard;
        GamingModePage::game_discovery() = [](const GameLibraryScanner::Cancel&) { return scanned(); };
        QStringList captions;
        QString filter;
        QWidget* dialogParent = nullptr;
        // Every opening adds its caption, so a dialog that opened twice would give two joined
        // captions and fail the row. The other two values keep the last call's.
        GamingModePage::open_file_dialog() = [&](QWidget* parent, const QString& caption, const QString& f) {
            captions << caption;
            filter = f;
            dialogParent = parent;
            return kChosenHost;
        };
        const TextTable& t = TEXTS().at(language);
        // Declared before the page that keeps its address, so it is destroyed after it.
        BoostPage boost;
        // With the automatic scan off, the list fills only through a "scan" step, which the "no
        // game" row depends on.
        GamingModePage page(&boost,
                            Settings(Json{{"language", language.toStdString()},
                                          {"gaming_profile", startProfile.toStdString()},
                                          {"auto_game_scan", false}}));
        page.apply(THEMES().light, t);

        for (const QString& step : steps) {
            const QString verb = step.section(':', 0, 0);
            // Takes everything after the first colon, so a caption that has a colon of its own
            // stays whole. "pick:1" gives "1" and "scan" gives an empty text.
            const QString arg = step.section(':', 1);
            if (verb == u"scan") {
                page.scan_games();
                // The result may arrive after scan_games() returns, and a following "pick" needs
                // the filled list.
                TRY_VERIFY(!page._scan_busy);
            } else if (verb == u"pick") {
                // setCurrentIndex() reports nothing for an index past the end, so a wrong row is
                // caught here.
                QVERIFY(arg.toInt() < page.game_combo->count());
                page.game_combo->setCurrentIndex(arg.toInt());
            } else if (verb == u"browse") {
                page.browse_btn->click();
                // The chosen program has to stand first in the list, named after its file without
                // the extension.
                QCOMPARE(page.game_combo->itemText(0), "chosen  \u00B7  " + t["manual_provider"]);
            } else if (verb == u"button") {
                QPushButton* found = nullptr;
                for (const auto& [key, button] : page.profile_buttons)
                    if (button->text() == arg)
                        found = button;
                // Stops before a null button is clicked, and names the caption that was not found.
                QVERIFY2(found, qPrintable("no profile button reads " + arg));
                found->click();
            } else {
                ResponsiveCheckOption* found = nullptr;
                for (const auto& [key, row] : page.options)
                    if (row->text() == arg)
                        found = row;
                QVERIFY2(found, qPrintable("no option row reads " + arg));
                // Checks the state before the click: a "tick" must find the row clear and an
                // "untick" must find it ticked, otherwise the click would do the reverse of the
                // step.
                QCOMPARE(found->isChecked(), verb == u"untick");
                // The click goes to the caption, not the box, so the label has to toggle its row
                // too.
                QTest::mouseClick(found->label, Qt::LeftButton);
                QCOMPARE(found->isChecked(), verb == u"tick");
            }
        }
        QTEST(captions.join(", "), "dialog");
        if (!captions.isEmpty()) {
            QCOMPARE(dialogParent, &page);
            QCOMPARE(filter, kFilter);
        }

        page.start_btn->click();
        QTEST(page.status->text(), "status");
        QStringList launched;
        // Program starts are listed before opened addresses whatever their real order; no row
        // expects more than one of the two.
        for (const LaunchSpec& spec : m_fakes->launcher().starts())
            launched << QString::fromStdString("start " + spec.program);
        for (const std::string& uri : m_fakes->shell().openedUris())
            launched << QString::fromStdString("open " + uri);
        QTEST(launched, "launched");
        // A refused start must leave no trace: no record in memory, no file, and the page still on
        // its first view.
        if (game.isEmpty()) {
            QVERIFY(!page.record);
            QVERIFY(!QFile::exists(sessionFile()));
            QCOMPARE(page.views->currentIndex(), 0);
            return;
        }

        // Read back from the disk, so the checks below cover what was saved and not what the page
        // holds in memory.
        const std::optional<Json> record = read_json_file(sessionFile());
        QVERIFY(record);
        QCOMPARE(entryLine(record->value("game", Json::object())), game);
        const QString exe = game.section('|', 1, 1);
        QCOMPARE(QString::fromStdString(record->value("target", std::string())), exe);
        QTEST(QString::fromStdString(record->value("profile", std::string())), "profile");
        QCOMPARE(textList(record->value("selected", Json::array())), selected);
        QCOMPARE(page.views->currentIndex(), 1);
        QTEST(page.active_game->text(), "activeGame");
        // Each ticked step shows its own message, in the order the session runs them.
        const std::pair<const char*, const char*> messages[] = {
            {"cpu", "✓ Piano High Performance attivo."},
            {"gpu", "✓ Preferenza GPU ad alte prestazioni applicata."},
            {"memory", "✓ Memory Boost applied: no eligible background working sets needed trimming."},
            {"network", "✓ Network Boost applicato."},
            {"apps", "✓ 0 app in background chiuse."}};
        QStringList details;
        // Walks the messages, not the ticks, so the expected lines follow the running order, with
        // memory and network before apps. Priority has no line, because the game is raised by the
        // watch after the start.
        for (const auto& [key, message] : messages)
            if (selected.contains(key))
                details << QString::fromUtf8(message);
        // With priority ticked alone no step has a message yet, and the page shows the general
        // text instead.
        QCOMPARE(page.active_details->text(), details.isEmpty() ? t["session_started"] : details.join('\n'));

        // The watch looks for the chosen program, and raises it only when priority was ticked.
        FakeProcess running;
        running.info.pid = 60000;
        // QFileInfo splits at backslashes only on Windows, so they are turned first:
        // "C:\Games\B\b.exe" gives "b.exe" on any host.
        running.info.name = QFileInfo(QString(exe).replace('\\', '/')).fileName().toStdString();
        running.info.exe = exe.toStdString();
        // One second after the fake wall clock. The creation time cannot be left out, since a
        // process listed without one is not raised.
        running.info.createTime = 1700000001.0;
        m_fakes->processes().add(running);
        // Calls the watch directly, so the row does not wait for the page's timer.
        page._tick();
        QCOMPARE(m_fakes->processes().find(60000)->priorityClass,
                 selected.contains("priority") ? priority::AboveNormal : priority::Normal);

        // Ending by hand must go back to the first view and remove the record, or the next page
        // would offer a restore.
        page.end_btn->click();
        QCOMPARE(page.status->text(), t["session_restored"]);
        QCOMPARE(page.views->currentIndex(), 0);
        QVERIFY(!QFile::exists(sessionFile()));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included at
// the end.
QTEST_MAIN(TestGamingPageChoices)
#include "test_gaming_page_choices.moc"
