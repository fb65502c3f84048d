// The Gaming Mode page's construction states, game list, manual choice, profiles and theme.

#include "../tools/one_cpu.h"
#include "../tools/patience.h"

#include "boost/boost_page.h"
#include "core/paths.h"
#include "gaming/game_scan_emitter.h"
#include "gaming/gaming_mode_page.h"
#include "platform/testing/fake_platform_builder.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/zaruza_combo_box.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace zaruza;
using namespace zaruza::platform;
using namespace zaruza::platform::testing;

namespace {

// Collects the keys of the ticked options in the order the page stores them, so a QCOMPARE against
// a list checks the order as well as the set.
QStringList ticks(const GamingModePage& page)
{
    QStringList keys;
    for (const auto& [key, row] : page.options)
        if (row->isChecked())
            keys << key;
    return keys;
}

// Returns a list although one checked button is the usual case: an empty list then shows that no
// profile is checked, and a longer one that two are checked at once.
QStringList checkedProfiles(const GamingModePage& page)
{
    QStringList keys;
    for (const auto& [key, button] : page.profile_buttons)
        if (button->isChecked())
            keys << key;
    return keys;
}

// Reads the list as the user sees it, placeholder included, so a count of 1 may mean "no games"
// rather than one game.
QStringList comboItems(const GamingModePage& page)
{
    QStringList shown;
    for (int i = 0; i < page.game_combo->count(); ++i)
        shown << page.game_combo->itemText(i);
    return shown;
}

// Expected captions taken from the same table the page is given. Rows built with these follow a
// change of wording, while rows that spell the sentence out break on it.
QString eng(const char* key) { return TEXTS().at("eng")[key]; }
QString ita(const char* key) { return TEXTS().at("ita")[key]; }

// Puts the scan body back when a test that replaced it ends.
struct DiscoveryGuard {
    // The copy is taken when the guard is constructed, so the guard has to be declared before the
    // test assigns its own body. Declared before the page too, it is destroyed after it, and the
    // scan body is put back only once the page is gone.
    GamingModePage::Discover saved = GamingModePage::game_discovery();
    ~DiscoveryGuard() { GamingModePage::game_discovery() = saved; }
};

}  // namespace

// Drives real page objects over a fake platform and a temporary base directory, reading and
// setting the page's fields directly. QtTest runs a slot once per row of its "_data" partner, and
// initTestCase sets up what the tests share: the base directory, two existing game files and a
// default scan body. A scan runs on its own thread, but its result reaches the page only when the
// page's thread handles posted events. Tests rely on this: until they turn the event loop, a
// started scan stays "busy", however quickly its thread finished.
class TestGamingModePage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakePlatformBuilder m_fakes;
    // Created in initTestCase and kept until the test object goes, so pages in all the tests run
    // under the fake platform. Declared after m_fakes, it is destroyed before it.
    std::unique_ptr<ScopedPlatform> m_scope;
    // Raised by the default scan body on the scan's thread and read on the test's thread. It is a
    // plain int, so read it only while no scan is running: before one starts or after its result
    // has been taken.
    int m_scans = 0;

    // The name has to match the file the page reads under the base directory; with another name
    // the rows that write a record would behave like those without one.
    QString sessionFile() const { return m_dir.filePath("zaruza_gaming_session.json"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before any page is built, since a page looks for a session record during
        // construction and would otherwise look outside the temporary directory.
        set_base_for_testing(m_dir.path());
        // These two are the only game files added to the fake. Paths used elsewhere, such as
        // "C:\Games\Gone\g.exe" and "D:\Manual\chosen.exe", are left out on purpose: tests depend
        // on a listed game whose file is missing.
        m_fakes.files().addFileOfSize("C:\\Games\\A\\a.exe", 10);
        m_fakes.files().addFileOfSize("C:\\Games\\B\\b.exe", 10);
        m_scope = std::make_unique<ScopedPlatform>(m_fakes.build());
        // The default scan for tests that do not install their own. The construction and
        // applyStates tests expect exactly two games from it, so a third entry here would break
        // their counts.
        GamingModePage::game_discovery() = [this](const GameLibraryScanner::Cancel&) {
            ++m_scans;
            return GameList{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", "steam://rungameid/1"},
                            {"Beta", "C:\\Games\\B\\b.exe", "Epic", ""}};
        };
    }

    // QtTest calls this after every row, not just after every test function, so a record written
    // for one row cannot turn the next page into a recovery. Removing a file that does not exist
    // just returns false.
    void cleanup() { QFile::remove(sessionFile()); }

    void construction_data()
    {
        QTest::addColumn<bool>("autoScan");
        QTest::addColumn<QByteArray>("record");  // empty: no file
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("startCaption");
        QTest::addColumn<QString>("comboItem");
        QTest::addColumn<bool>("active");

        // The placeholder is expected in Italian although the page is built and themed in English:
        // apply leaves this item as construction wrote it.
        const QString detecting = QString::fromUtf8("Rilevamento giochi in corso…");
        const QString recovery = "The previous session did not finish: press Restore session.";
        QTest::newRow("scan, no record") << true << QByteArray() << "Select a game and start the session."
                                         << "START GAMING MODE" << detecting << false;
        // An unfinished record changes the status and the button, but "preparing" does not count
        // as active. Only the state "active" makes is_active true, as the next row shows.
        QTest::newRow("scan, preparing") << true << QByteArray(R"({"state": "preparing"})") << recovery
                                         << "RESTORE SESSION" << detecting << false;
        QTest::newRow("scan, active") << true << QByteArray(R"({"state": "active"})") << recovery << "RESTORE SESSION"
                                      << detecting << true;
        // A state the page does not recognise is treated like no record at all: normal status,
        // normal start caption, not active.
        QTest::newRow("scan, foreign state")
            << true << QByteArray(R"({"state": "done"})") << "Select a game and start the session."
            << "START GAMING MODE" << detecting << false;
        QTest::newRow("manual, no record") << false << QByteArray() << "Press Browse to manually register a game."
                                           << "START GAMING MODE"
                                           << "Automatic detection disabled" << false;
        // With detection off, the hint to use Browse takes the status line even when a session is
        // waiting to be restored. The recovery then shows only in the button caption and in
        // is_active.
        QTest::newRow("manual, active") << false << QByteArray(R"({"state": "active"})")
                                        << "Press Browse to manually register a game."
                                        << "RESTORE SESSION"
                                        << "Automatic detection disabled" << true;
        // The JSON stops after the colon, so it cannot be parsed. The page has to come up as if
        // there were no record instead of failing during construction.
        QTest::newRow("manual, malformed file")
            << false << QByteArray("{\"state\": ") << "Press Browse to manually register a game."
            << "START GAMING MODE"
            << "Automatic detection disabled" << false;
    }

    void construction()
    {
        QFETCH(bool, autoScan);
        QFETCH(QByteArray, record);
        QFETCH(QString, status);
        QFETCH(QString, startCaption);
        QFETCH(QString, comboItem);
        QFETCH(bool, active);
        // The record goes to disk before the page exists because construction is when it is read.
        // The QFile lives only in this block: leaving it closes the file and flushes the buffered
        // bytes, without which the page could find an empty file.
        if (!record.isEmpty()) {
            QFile f(sessionFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(record);
        }
        BoostPage boost;
        GamingModePage page(
            &boost, Settings(Json{{"language", "eng"}, {"gaming_profile", "custom"}, {"auto_game_scan", autoScan}}));
        page.apply(THEMES().light, TEXTS().at("eng"));
        QCOMPARE(page.status->text(), status);
        QCOMPARE(page.start_btn->text(), startCaption);
        QCOMPARE(page.game_combo->count(), 1);
        QCOMPARE(page.game_combo->itemText(0), comboItem);
        QCOMPARE(page.game_combo->isEnabled(), autoScan);
        QCOMPARE(page.is_active(), active);
        // The "custom" profile ticks nothing by itself, so with no saved options the list is empty
        // while the custom button is still the checked one.
        QCOMPARE(ticks(page), QStringList{});
        QCOMPARE(checkedProfiles(page), QStringList{"custom"});
        // Even for a record in state "active" the watch timer stays off and the first view is
        // shown: construction offers the recovery but does not resume the session.
        QVERIFY(!page.timer->isActive());
        QCOMPARE(page.views->currentIndex(), 0);
        // Taken before the event loop turns for the first time, so the automatic scan cannot have
        // started yet and the difference below counts this page's scans alone.
        const int before = m_scans;
        // The automatic scan starts on a short timer: once a later one has fired, it has
        // started or it never will.
        QVERIFY(timers_due_within(300));
        // With detection on, the scan may still be running or may already have delivered, so
        // either sign is accepted. With it off both must be false: not busy, and still the single
        // placeholder.
        QCOMPARE(page._scan_busy || page.game_combo->count() == 2, autoScan);
        TRY_VERIFY(!page._scan_busy);
        QCOMPARE(m_scans - before, autoScan ? 1 : 0);  // read once the scan has handed over
        QCOMPARE(page.game_combo->count(), autoScan ? 2 : 1);
        page.record.reset();  // nothing to restore at the end of the test
    }

    void defaultsWithoutSettings()
    {
        BoostPage boost;
        GamingModePage page(&boost);
        // Compares addresses, not contents: the page has to point at the shared Italian table
        // itself.
        QCOMPARE(page.texts, &TEXTS().at("ita"));
        QCOMPARE(page.profile, QStringLiteral("recommended"));
        // The extra parentheses are for the preprocessor, which does not treat braces as grouping
        // and would split the list at its commas into several macro arguments.
        QCOMPARE(ticks(page), (QStringList{"cpu", "gpu", "priority", "apps"}));
    }

    void gamesFound_data()
    {
        QTest::addColumn<GameList>("games");
        QTest::addColumn<bool>("firstExists");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("status");
        const GameList three{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", ""},
                             {"Gone", "C:\\Games\\Gone\\g.exe", "Epic", ""},
                             {"Beta", "C:\\Games\\B\\b.exe", "GOG", ""}};
        // The same three games with the missing one moved to the top, so the two rows differ only
        // in which game gets selected first.
        const GameList missingFirst{three[1], three[0], three[2]};
        QTest::newRow("three, first present")
            << three << true << QStringList{"Alpha  \u00B7  Steam", "Gone  \u00B7  Epic", "Beta  \u00B7  GOG"}
            << "C:\\Games\\A\\a.exe"
            << "3 games detected. Select a title and start the session.";
        // Alpha and Beta exist, yet the target stays empty: the page selects the first item and
        // does not search further down for a game whose file is present. The missing game is still
        // listed and counted.
        QTest::newRow("three, first missing")
            << missingFirst << false << QStringList{"Gone  \u00B7  Epic", "Alpha  \u00B7  Steam", "Beta  \u00B7  GOG"}
            << ""
            << "3 games detected. Select a title and start the session.";
        QTest::newRow("none") << GameList{} << false << QStringList{"No games detected automatically"} << ""
                              << "No games detected. You can select one with Browse.";
    }

    void gamesFound()
    {
        QFETCH(GameList, games);
        QFETCH(QStringList, items);
        QFETCH(QString, target);
        QFETCH(QString, status);
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
        page.apply(THEMES().light, TEXTS().at("eng"));
        // The result is handed over by a direct call, with no scan behind it. Setting the flag by
        // hand gives the call something to clear, so the next check can tell that it ends the
        // scanning.
        page._scan_busy = true;
        page._games_found(games);
        QVERIFY(!page._scan_busy);
        QStringList shown;
        for (int i = 0; i < page.game_combo->count(); ++i)
            shown << page.game_combo->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(page.game_combo->isEnabled(), !games.isEmpty());
        QCOMPARE(page.target_exe, target);
        QCOMPARE(page.status->text(), status);
        // A placeholder or no item selects nothing.
        page._game_selected(-1);
        // Index -1 is what a combo box reports when nothing is current. The earlier target has to
        // survive it, both when it is a path and when it is empty.
        QCOMPARE(page.target_exe, target);
    }

    void gamesFoundAfterChoice_data()
    {
        QTest::addColumn<GameList>("scanned");
        QTest::addColumn<bool>("sessionStarted");  // a session began before the scan ended
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("status");
        const GameList two{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", ""}, {"Beta", "C:\\Games\\B\\b.exe", "GOG", ""}};
        const GameList goneFirst{{"Gone", "C:\\Games\\Gone\\g.exe", "Epic", ""}, two[1]};
        const QString manual = "D:\\Manual\\chosen.exe";
        const QString found = "2 games detected. Select a title and start the session.";
        // A finished scan selects its first game, so Alpha replaces the manual choice here. The
        // next rows cover the cases where the manual choice stays.
        QTest::newRow("manual mid-scan, games found")
            << two << false << QStringList{"Alpha  \u00B7  Steam", "Beta  \u00B7  GOG"} << "C:\\Games\\A\\a.exe"
            << found;
        // The first listed game has no file in the fake platform and so cannot become the target.
        // The manual path is kept instead of being cleared, although Beta further down does exist.
        QTest::newRow("manual mid-scan, first game gone")
            << goneFirst << false << QStringList{"Gone  \u00B7  Epic", "Beta  \u00B7  GOG"} << manual << found;
        QTest::newRow("manual mid-scan, nothing found")
            << GameList{} << false << QStringList{"No games detected automatically"} << manual
            << "No games detected. You can select one with Browse.";
        // The same games as in the first row, but a running session holds on to its target. The
        // list and the status are still refreshed.
        QTest::newRow("scan ends during a session")
            << two << true << QStringList{"Alpha  \u00B7  Steam", "Beta  \u00B7  GOG"} << manual << found;
    }

    void gamesFoundAfterChoice()
    {
        QFETCH(GameList, scanned);
        QFETCH(bool, sessionStarted);
        DiscoveryGuard guard;
        // The list is captured by value because the body runs on the scan's thread and must not
        // reach into this function's variables.
        GamingModePage::game_discovery() = [scanned](const GameLibraryScanner::Cancel&) { return scanned; };
        // Answers with forward slashes, as Qt's file dialogs do. The backslashes in the checks
        // below therefore show that the page converts the path before storing it.
        GamingModePage::open_file_dialog() = [](QWidget*, const QString&, const QString&) {
            return QStringLiteral("D:/Manual/chosen.exe");
        };
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
        page.apply(THEMES().light, TEXTS().at("eng"));

        page.scan_games();
        QVERIFY(page._scan_busy);
        QVERIFY(!page.game_combo->isEnabled());
        // No event loop has turned since scan_games, so even if the scan's thread is already done
        // its result is still queued. The choice therefore falls in mid-scan on every run, without
        // any sleep.
        page._choose_game();
        // The manual item goes on top of the scan's placeholder and the list opens.
        QCOMPARE(comboItems(page), (QStringList{"chosen  \u00B7  Manual", "Automatic detection disabled"}));
        QVERIFY(page.game_combo->isEnabled());
        QCOMPARE(page.target_exe, QStringLiteral("D:\\Manual\\chosen.exe"));
        const GameEntry manual = page.selected_game;
        if (sessionStarted) {
            // Stands in for a started session: the page judges by its record, so setting the state
            // and the target is enough and no real launch is needed.
            page.record = Json{{"state", "active"}, {"target", "D:\\Manual\\chosen.exe"}};
            page.timer->start();  // the watch of a running session
        }

        TRY_VERIFY(!page._scan_busy);
        QTEST(comboItems(page), "items");
        // The list was opened by the manual choice, but the scan's result decides again: with
        // nothing found it closes, although the manual target is kept.
        QCOMPARE(page.game_combo->isEnabled(), !scanned.isEmpty());
        QTEST(page.target_exe, "target");
        // Where the manual path survived, the whole entry must survive too, not just the path, or
        // the name and source would belong to another game.
        if (page.target_exe == u"D:\\Manual\\chosen.exe")
            QCOMPARE(page.selected_game, manual);
        QTEST(page.status->text(), "status");
        // Undoes the session set up by hand before the page is destroyed. In rows that never
        // started one, stopping an idle timer and clearing an empty record change nothing.
        page.timer->stop();
        page.record.reset();
    }

    // The scan hands its list over from its own thread while events of the window's thread
    // wait in the page's queue, low-priority ones the delivery is put ahead of, as the window
    // puts its own events ahead of them: the list still reaches the page whole. The scan is
    // let go through a flag that orders nothing, so only the queue stands between the threads.
    void scanResultPostedAheadOfWaitingEvents()
    {
        const GameList two{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", ""}, {"Beta", "C:\\Games\\B\\b.exe", "GOG", ""}};
        // Declared before the guard and the page because the scan body holds a reference to it.
        // The page, destroyed first, has joined its scan by the time the flag goes.
        std::atomic<bool> go{false};
        DiscoveryGuard guard;
        GamingModePage::game_discovery() = [&go, two](const GameLibraryScanner::Cancel& cancel) {
            // Also watches the cancel check, so a page that is closed while the flag is still down
            // can end the scan instead of waiting for this loop for ever.
            while (!go.load(std::memory_order_relaxed) && !cancel())
                std::this_thread::yield();
            return two;
        };
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
        page.apply(THEMES().light, TEXTS().at("eng"));
        auto waiting = std::make_unique<QObject>();  // its events wait until it goes
        page.scan_games();
        // Leaves eight events in the thread's queue, four of each priority, for the scan's
        // delivery to be sorted among. The queue takes ownership of posted events, so nothing here
        // deletes them.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::postEvent(waiting.get(), new QEvent(QEvent::User), Qt::LowEventPriority);
            QCoreApplication::postEvent(waiting.get(), new QEvent(QEvent::User), Qt::NormalEventPriority);
        }
        go.store(true, std::memory_order_relaxed);
        QElapsedTimer waited;
        waited.start();
        // Delivers only queued calls addressed to the page. A plain processEvents would also hand
        // out the events of the waiting object and empty the queue the test needs filled. The time
        // limit turns a lost delivery into a failed check rather than a hang.
        while (page._scan_busy && waited.elapsed() < test_patience::HANG_MS)
            QCoreApplication::sendPostedEvents(&page, QEvent::MetaCall);
        // Destroying the receiver removes its undelivered events from the queue, so none are left
        // over for later tests.
        waiting.reset();
        QVERIFY(!page._scan_busy);
        QCOMPARE(comboItems(page), (QStringList{"Alpha  \u00B7  Steam", "Beta  \u00B7  GOG"}));
    }

    // One scan answers once, whatever it does: a second request while it runs starts none,
    // and one that throws still ends the scanning with the empty list.
    void scanAnswersOnce_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("status");
        QTest::newRow("asked twice while scanning")
            << false << 2 << QStringList{"Alpha  \u00B7  Steam", "Beta  \u00B7  Epic"}
            << fill(eng("games_found"), {{"count", "2"}});
        // An exception must not escape the scan's thread, where it would end the whole program.
        // The page is expected to turn it into the same outcome as an empty result.
        QTest::newRow("the scan throws") << true << 1 << QStringList{eng("no_games_auto")} << eng("no_games");
    }

    void scanAnswersOnce()
    {
        QFETCH(bool, throws);
        QFETCH(int, requests);
        DiscoveryGuard guard;
        // Atomic because the count is raised on the scan's thread and read on the test's. It is
        // raised before the throw, so a failing scan is counted as well.
        std::atomic<int> scans{0};
        GamingModePage::game_discovery() = [&scans, throws](const GameLibraryScanner::Cancel&) {
            ++scans;
            if (throws)
                throw std::runtime_error("library unreadable");
            return GameList{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", ""}, {"Beta", "C:\\Games\\B\\b.exe", "Epic", ""}};
        };
        {
            BoostPage boost;
            GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
            page.apply(THEMES().light, TEXTS().at("eng"));
            // Both requests are made without turning the event loop, so the first scan still
            // counts as running when the second request comes, even if its thread has already
            // returned.
            for (int i = 0; i < requests; ++i)
                page.scan_games();
            TRY_VERIFY(!page._scan_busy);
            QTEST(comboItems(page), "items");
            QTEST(page.status->text(), "status");
        }
        // The page has joined every scan it started.
        QCOMPARE(scans.load(), 1);
    }

    // A rescan that comes once a scan has delivered, while its thread is still returning,
    // waits for that thread and scans again: it never answers that no game was found.
    void rescanWhileTheLastScanReturns()
    {
        DiscoveryGuard guard;
        const GameList two{{"Alpha", "C:\\Games\\A\\a.exe", "Steam", ""}, {"Beta", "C:\\Games\\B\\b.exe", "GOG", ""}};
        std::atomic<int> scans{0};
        // The scan's thread shares the page's CPU and runs only while the page's thread waits,
        // so it is still returning when the page takes its delivery.
        const OneCpu cpu;
        QVERIFY(cpu.holds());
        GamingModePage::game_discovery() = [&scans, two](const GameLibraryScanner::Cancel&) {
            run_only_when_others_wait();
            ++scans;
            return two;
        };
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
        page.apply(THEMES().light, TEXTS().at("eng"));
        constexpr int ROUNDS = 5;
        int delivered = 0;
        int dropped = 0;
        // The page's thread waits in an event loop, not in a sleep, so it wakes the moment a
        // delivery is posted. The list is emitted on the scan's thread: the loop ends from the
        // page's own thread, in the queued slot that runs after the page's handling.
        QEventLoop loop;
        // Using the loop as context object makes the connection queued, because the signal is
        // emitted on another thread while the loop lives on this one. The lambda may therefore use
        // the page and the plain counters without locking.
        connect(page._scan_emitter, &GameScanEmitter::finished, &loop, [&] {
            // With ROUNDS at 5, the first scan is started below and deliveries 1 to 5 each start
            // another. Delivery 6 is the first above 5 and ends the loop, which makes six scans,
            // the ROUNDS + 1 checked at the end.
            if (++delivered > ROUNDS)
                return loop.quit();
            page.scan_games();
            // A request that really starts a scan leaves the page busy. If it is idle right after
            // the call, the request was dropped, so the loop stops at once instead of waiting for
            // the time limit.
            if (!page._scan_busy) {
                ++dropped;
                loop.quit();
            }
        });
        QTimer::singleShot(test_patience::HANG_MS, &loop, &QEventLoop::quit);  // only a hang gets here
        page.scan_games();
        loop.exec();
        // Keeps two failures apart. A dropped rescan also ends with too few deliveries, so it is
        // let through here and reported by the next check under its own message.
        QVERIFY2(delivered > ROUNDS || dropped > 0, "the scans stopped coming");
        QVERIFY2(dropped == 0, "a rescan right after a delivery scanned nothing");
        QCOMPARE(scans.load(), ROUNDS + 1);
        QCOMPARE(comboItems(page), (QStringList{"Alpha  \u00B7  Steam", "Beta  \u00B7  GOG"}));
        QCOMPARE(page.status->text(), fill(eng("games_found"), {{"count", "2"}}));
    }

    void applyStates_data()
    {
        // The page is themed in English, brought into a state, then switched to Italian.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("autoScan");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("firstItem");
        QTest::addColumn<QString>("startCaption");
        QTest::addColumn<QString>("details");
        // A step message of a session, which exists only in Italian. It differs from the
        // restore_details text, so the check can tell whether apply kept it or wrote over it.
        const QString messages = QString::fromUtf8("✓ Piano High Performance attivo.");
        const QString manualItem = "chosen  \u00B7  Manual";
        // The expected texts mix languages on purpose: an "ita" value marks what the switch
        // rewrites, an "eng" value what it leaves alone. Here the status goes back to the Italian
        // prompt while the combo item keeps its English text.
        QTest::newRow("nothing found, detection on")
            << "none found" << true << ita("select_game") << eng("no_games_auto") << ita("start_gaming")
            << ita("restore_details");
        QTest::newRow("nothing chosen, detection off")
            << "idle" << false << ita("manual_choose") << ita("auto_scan_disabled") << ita("start_gaming")
            << ita("restore_details");
        // A status that reports something the user did, here a chosen game, is kept in its old
        // language instead of being replaced by the general prompt. Only the caption of the button
        // is translated.
        QTest::newRow("a game chosen by hand")
            << "chosen" << false << eng("game_selected") << manualItem << ita("start_gaming") << ita("restore_details");
        QTest::newRow("a scan running") << "scanning" << false << eng("detecting_games") << eng("auto_scan_disabled")
                                        << ita("start_gaming") << ita("restore_details");
        QTest::newRow("record preparing") << "preparing" << false << eng("manual_choose") << eng("auto_scan_disabled")
                                          << ita("restore_session") << ita("restore_details");
        QTest::newRow("record restoring") << "restoring" << false << eng("manual_choose") << eng("auto_scan_disabled")
                                          << ita("restore_session") << ita("restore_details");
        // Only "active" keeps the details text, since it lists what was done in the running
        // session. With "preparing" and "restoring" the details are replaced by the Italian
        // default.
        QTest::newRow("a live session") << "active" << false << eng("manual_choose") << eng("auto_scan_disabled")
                                        << ita("restore_session") << messages;
    }

    void applyStates()
    {
        QFETCH(QString, state);
        QFETCH(bool, autoScan);
        GamingModePage::open_file_dialog() = [](QWidget*, const QString&, const QString&) {
            return QStringLiteral("D:/Manual/chosen.exe");
        };
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", autoScan}}));
        page.apply(THEMES().light, TEXTS().at("eng"));
        // Brings the page into the named state by the shortest way: a direct call where the page
        // has one, otherwise a record holding just that state. "idle" falls through and leaves the
        // page untouched.
        if (state == "none found")
            page._games_found({});
        else if (state == "chosen")
            page._choose_game();
        else if (state == "scanning")
            page.scan_games();
        else if (state != "idle")
            page.record = Json{{"state", state.toStdString()}};
        if (state == "active")
            page.active_details->setText(QString::fromUtf8("✓ Piano High Performance attivo."));

        // The event loop has not turned since the state was set, so in the "scanning" row the scan
        // is still pending during this second apply and the checks that follow.
        page.apply(THEMES().light, TEXTS().at("ita"));
        QCOMPARE(page.texts, &TEXTS().at("ita"));
        QTEST(page.status->text(), "status");
        QTEST(page.game_combo->itemText(0), "firstItem");
        QTEST(page.start_btn->text(), "startCaption");
        QTEST(page.active_details->text(), "details");
        // Both views follow the language whatever the state.
        QCOMPARE(page.browse_btn->text(), ita("choose"));
        QCOMPARE(page.actions_title->text(), ita("protected_session"));
        QCOMPARE(page.end_btn->text(), ita("end_restore"));
        if (state == "scanning") {
            // The result arrives in the language of the switch.
            TRY_VERIFY(!page._scan_busy);
            QCOMPARE(page.status->text(), fill(ita("games_found"), {{"count", "2"}}));
        }
        page.record.reset();
    }

    void manualChoice()
    {
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
        page.apply(THEMES().light, TEXTS().at("eng"));
        // One answer per call of the dialog, taken in order. The empty string is what a cancelled
        // dialog returns, and it must leave both target and list as they were.
        QStringList answers{"", "C:/Games/My.Game.exe", "D:/Other/second.exe"};
        GamingModePage::open_file_dialog() = [&answers](QWidget*, const QString& caption, const QString& filter) {
            Q_ASSERT(caption == "Select the game" && filter == "Windows programs (*.exe)");
            return answers.takeFirst();
        };
        page._choose_game();  // cancelled
        QVERIFY(page.target_exe.isEmpty());
        QCOMPARE(page.game_combo->count(), 1);
        page._choose_game();
        page._choose_game();
        // The second choice wins, and its path is stored with backslashes.
        QCOMPARE(page.target_exe, QStringLiteral("D:\\Other\\second.exe"));
        QCOMPARE(page.game_combo->itemText(0), QStringLiteral("second  \u00B7  Manual"));
        // Only the last extension is removed, so "My.Game.exe" gives "My.Game" and not "My". The
        // earlier choice stays in the list, below the newer one.
        QCOMPARE(page.game_combo->itemText(1), QStringLiteral("My.Game  \u00B7  Manual"));
        QCOMPARE(page.game_combo->currentIndex(), 0);
        QVERIFY(page.game_combo->isEnabled());
        QCOMPARE(page.selected_game, (GameEntry{"second", "D:\\Other\\second.exe", "Manual", ""}));
        QCOMPARE(page.status->text(), QStringLiteral("Game selected. ZARUZA will apply the profile before launch."));
        // A name that is markup shows as text.
        QCOMPARE(page.status->textFormat(), Qt::PlainText);
        QCOMPARE(page.active_game->textFormat(), Qt::PlainText);
        QCOMPARE(page.active_details->textFormat(), Qt::PlainText);
    }

    void latinTextsOnTheLeadingEdge()
    {
        // In the Arabic interface "Gaming Mode", the Latin option captions and the Italian step
        // messages would otherwise line up on the left, away from their check boxes.
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"language", "ara"}, {"auto_game_scan", false}}));
        // The page stands alone here, with no window to inherit a direction from, so right-to-left
        // is set by hand. The Arabic language setting only chooses the texts.
        page.setLayoutDirection(Qt::RightToLeft);
        QList<QLabel*> labels{page.title, page.status, page.active_game, page.active_details};
        for (const auto& [key, row] : page.options)
            labels << row->label;
        // AlignAbsolute is part of the expectation: without it Qt mirrors AlignRight in a
        // right-to-left layout and the text ends up on the left again. The horizontal mask
        // includes that flag, so the comparison sees it.
        for (QLabel* label : labels)
            QVERIFY2((label->alignment() & Qt::AlignHorizontal_Mask) == (Qt::AlignRight | Qt::AlignAbsolute),
                     qPrintable(label->text()));
        // Setting a new alignment replaces the vertical part too. The hint has to keep its top
        // alignment when its horizontal side is changed.
        QCOMPARE(page.manual_hint->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
    }

    void longNameLeavesTheHintWhole()
    {
        // A card wider than its room is measured at the wider width: its wrapped hint then
        // gets the height of fewer lines than it shows and is cut.
        BoostPage boost;
        QWidget host;
        // Narrow and fixed, so the long name cannot widen the window, and the zero margins below
        // give the page all 295 pixels.
        host.setFixedSize(295, 700);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the page to the layout makes the host its parent, so the host deletes it. The
        // host is declared after the BoostPage and goes first, while the object the page was given
        // still exists.
        auto* page = new GamingModePage(&boost, Settings(Json{{"language", "eng"}, {"auto_game_scan", false}}));
        layout->addWidget(page);
        page->apply(THEMES().light, TEXTS().at("eng"));
        page->_games_found({{"A Game With A Very Long Name That Runs On: Definitive Anniversary Edition",
                             "C:\\Games\\A\\a.exe", "Steam", ""}});
        host.show();
        // Sizes are only meaningful once the window is shown and the layout has run; before that
        // the widths and heights below would be defaults.
        QVERIFY(QTest::qWaitForWindowExposed(&host, test_patience::HANG_MS));
        QVERIFY(page->target_card->minimumSizeHint().width() <= page->target_card->width());
        const QLabel* hint = page->manual_hint;
        // Asks the label how tall its wrapped text is at the width it really got. A smaller actual
        // height would mean that the last lines are cut off.
        QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                 qPrintable(QString("%1 px for %2").arg(hint->height()).arg(hint->heightForWidth(hint->width()))));
    }

    void profiles_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");  // "untick:<key>" or "profile:<key>"
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("checked");
        // "extreme" ticks six options; without "network" five remain. That no longer matches the
        // profile, so the checked button moves to "custom" while the other ticks stay.
        QTest::newRow("unticking makes it custom")
            << "extreme"
            << "untick:network" << QStringList{"cpu", "gpu", "priority", "apps", "memory"} << QStringList{"custom"};
        QTest::newRow("recommended after extreme")
            << "extreme"
            << "profile:recommended" << QStringList{"cpu", "gpu", "priority", "apps"} << QStringList{"recommended"};
        // A third verb, "click", presses the real button instead of calling the page. Clicking the
        // button that is already checked must not uncheck it or clear its ticks.
        QTest::newRow("the checked button clicked again")
            << "minimal"
            << "click:minimal" << QStringList{"cpu", "gpu", "priority"} << QStringList{"minimal"};
        // With an unknown key there is nothing to apply, so the ticks of "minimal" remain, but no
        // button matches the key and none is left checked.
        QTest::newRow("an unknown key keeps the ticks")
            << "minimal"
            << "profile:turbo" << QStringList{"cpu", "gpu", "priority"} << QStringList{};
    }

    void profiles()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);

        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"gaming_profile", start.toStdString()}, {"auto_game_scan", false}}));
        // Splits at the first colon: "untick:network" gives the verb "untick" and the key
        // "network". Any verb other than "untick" and "click" applies the profile directly.
        const QString verb = action.section(':', 0, 0);
        const QString key = action.section(':', 1);
        if (verb == "untick")
            page.option(key)->setChecked(false);
        else if (verb == "click")
            page.profile_button(key)->click();
        else
            page._apply_profile(key);
        QTEST(ticks(page), "ticks");
        QTEST(checkedProfiles(page), "checked");
    }

    void accents_data()
    {
        QTest::addColumn<int>("table");  // 0 light, 1 dark, 2 signature, 3 a copy of signature
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("onAccent");
        QTest::newRow("light") << 0 << THEMES().light.primary << "#FFFFFF";
        QTest::newRow("dark") << 1 << THEMES().dark.ring << "#FFFFFF";
        // The signature theme is the only row with dark text, on its green instead of its primary
        // colour.
        QTest::newRow("signature") << 2 << THEMES().signature.green << "#10122A";
        // The copy has the same colours but another address, and it gets the ordinary primary
        // accent with white text. The page therefore recognises the signature theme by the table
        // it is handed, not by its values.
        QTest::newRow("an equal copy of signature") << 3 << THEMES().signature.primary << "#FFFFFF";
    }

    void accents()
    {
        QFETCH(int, table);
        QFETCH(QString, accent);
        QFETCH(QString, onAccent);
        // Static, so the copy outlives the page, which is given it by reference, and has an
        // address different from the signature table.
        static const ThemeColors copy = THEMES().signature;
        const ThemeColors* tables[] = {&THEMES().light, &THEMES().dark, &THEMES().signature, &copy};
        BoostPage boost;
        GamingModePage page(&boost, Settings(Json{{"auto_game_scan", false}}));
        page.apply(*tables[table], TEXTS().at("eng"));
        const QString sheet = page.start_btn->styleSheet();
        // Looks for background and text colour as one piece, so a sheet that holds the right
        // colours in separate rules does not pass.
        QVERIFY2(sheet.contains("background:" + accent + "; color:" + onAccent), qPrintable(sheet));
        QVERIFY(sheet.contains("font:700 9pt '"));
        QCOMPARE(page.browse_btn->styleSheet(), sheet);
        QVERIFY(page.active_state->styleSheet().contains("color:" + tables[table]->green));
        QVERIFY(page.profile_buttons[0].second->styleSheet().contains("border-color:" + tables[table]->primary
                                                                      + "; font-weight:700"));
        // The page was built without a language, yet the names are English: the table passed to
        // apply decides. Positions 0 and 2 also fix the order of the profile buttons.
        QCOMPARE(page.profile_buttons[0].second->text(), QStringLiteral("Minimal"));
        QCOMPARE(page.profile_buttons[2].second->text(), QStringLiteral("Extreme"));
    }
};

// Provides main with the application object that widgets need and runs the private slots. The
// class is declared in a .cpp file, so the output of moc has to be included after it.
QTEST_MAIN(TestGamingModePage)
#include "test_gaming_mode_page.moc"
