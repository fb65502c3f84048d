// The process window's life with the main window (a close while a scan blocks, deletion
// while one runs), its theming, and the launcher page.
#include "process_test_support.h"

#include "processes/process_manager_page.h"
#include "widgets/themed_check_indicator.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <thread>

using namespace zaruza;
using namespace zaruza::process_test;

namespace {

// How often a closed window looks for its scan's end before it releases itself.
constexpr int RELEASE_POLL_MS = 40;

}  // namespace

class TestProcessWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeMachine> machine;

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }
    void init() { machine = std::make_unique<FakeMachine>(); }
    void cleanup() { machine.reset(); }

    void close_while_a_scan_blocks()
    {
        machine->add(30, "tool.exe");
        auto main = app_test::make_window(dir, "{\"language\": \"eng\"}");
        QVERIFY(main);
        main->show();
        machine->gate->hold();
        main->open_process_window();
        QPointer<ProcessManagerWindow> old = main->process_window.data();
        QVERIFY(old && old->isVisible());
        TRY_VERIFY(machine->gate->waiting());
        QVERIFY(old->_scan_busy);

        old->close();
        QVERIFY(!old->isVisible());  // hidden at once
        QVERIFY(!main->process_window);  // forgotten by the main window
        QVERIFY(!old->timer->isActive());
        main->open_process_window();
        QVERIFY(main->process_window && main->process_window.data() != old.data());
        // The closed window looks on a short timer for its scan's end: past a later timer and
        // the deletions it would have asked for, it is still there.
        QVERIFY(timers_due_within(100));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old);  // kept while its scan runs
        QElapsedTimer since_release;
        since_release.start();
        machine->gate->release();
        TRY_VERIFY(!old);  // released once the scan ended
        // Within one look and a margin of the scan's end, not at some later timer.
        QVERIFY2(since_release.elapsed() < RELEASE_POLL_MS + test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("released %1 ms after its scan").arg(since_release.elapsed())));
        // The new window got its snapshot; the old one's never reached anything.
        TRY_COMPARE(main->process_window->table_for("User App")->rowCount(), 1);
        main->close();
    }

    void deleted_while_a_scan_runs()
    {
        for (int pid = 100; pid < 140; ++pid)
            machine->add(static_cast<Pid>(pid), "tool.exe");
        auto window = std::make_unique<ProcessManagerWindow>(nullptr);
        machine->gate->hold();
        window->show();
        TRY_VERIFY(machine->gate->waiting());
        // Released once the destruction has begun (it first asks the scan to stop), so that
        // it waits for a scan still running; at the hang ceiling at the latest.
        bool asked_to_stop = false;  // written by the releaser, read once it has been joined
        std::thread releaser([this, w = window.get(), &asked_to_stop] {
            QElapsedTimer waited;
            waited.start();
            while (!w->_scan_stop.load() && waited.elapsed() < test_patience::HANG_MS)
                std::this_thread::yield();
            asked_to_stop = w->_scan_stop.load();
            machine->gate->release();
        });
        window.reset();  // stops the scan and waits for it
        releaser.join();
        // The scan was let go because the destruction asked it to stop, not at the ceiling.
        QVERIFY(asked_to_stop);
        QCoreApplication::processEvents();  // nothing is delivered to the deleted window
    }

    void theme_colours_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("accent");  // end button background
        QTest::addColumn<QString>("on_accent");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("tick");
        const ThemeTables& t = THEMES();
        QTest::newRow("light") << "light" << t.light.primary << "#FFFFFF" << t.light.icon << t.light.primary;
        QTest::newRow("dark") << "dark" << t.dark.primary << "#FFFFFF" << t.dark.icon << t.dark.ring;
        QTest::newRow("signature") << "signature" << t.signature.green << "#10122A" << t.signature.green
                                   << t.signature.green;
    }

    void theme_colours()
    {
        QFETCH(QString, theme);
        QFETCH(QString, accent);
        QFETCH(QString, on_accent);
        QFETCH(QString, glyph);
        QFETCH(QString, tick);
        machine->add(30, "tool.exe");
        machine->add(31, "nvcontainer.exe");
        auto w = shown_window();
        QVERIFY(w);
        QCOMPARE(row_names(w->table_for("User App")), QStringList{"tool.exe"});
        QCOMPARE(row_names(w->table_for("Protected")), QStringList{"nvcontainer.exe"});
        w->_indicator_from_row("User App", 0)->setChecked(true);
        w->status->setText(QStringLiteral("Processes ended: 1"));
        w->apply_theme(theme, QStringLiteral("ita"));
        const ThemeColors& c = THEMES().at(theme);
        QVERIFY(w->end_btn->styleSheet().contains("background: " + accent + "; color: " + on_accent));
        QVERIFY(w->close_btn->styleSheet().contains("color: " + glyph));
        for (const char* key : {"User App", "Protected"}) {  // disabled ticks are recoloured too
            ThemedCheckIndicator* indicator = w->_indicator_from_row(key, 0);
            QVERIFY(indicator);
            QVERIFY(indicator->mark()->styleSheet().contains(tick));
            QVERIFY(indicator->styleSheet().contains(c.primary_soft));
        }
        QVERIFY(w->_indicator_from_row("User App", 0)->isChecked());  // ticks kept
        QCOMPARE(w->status->text(), QStringLiteral("Processi attivi: 2  •  Selezionati: 1"));
        QCOMPARE(w->table_for("Gaming")->horizontalHeaderItem(1)->text(), QStringLiteral("Processo"));

        // Rows present get their colours; a row merged later keeps the table's own.
        QTableWidget* apps = w->table_for("User App");
        QCOMPARE(apps->item(0, 1)->foreground().color(), QColor(c.text));
        QCOMPARE(apps->item(0, 2)->foreground().color(), QColor(c.muted));
        w->_apply_snapshot({entry(30, "tool.exe"), entry(32, "later.exe")});
        QCOMPARE(apps->item(1, 3)->foreground().style(), Qt::NoBrush);
    }

    void light_sheets()
    {
        auto w = shown_window();
        QVERIFY(w);
        w->apply_theme(QStringLiteral("light"), QStringLiteral("eng"));
        const ThemeColors& c = THEMES().light;
        const QString family = UI_FONT_FAMILY();
        QCOMPARE(w->end_btn->styleSheet(),
                 QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; border-radius: 8px; "
                                "font-weight: 700; font-size: 9pt; font-family: '%2'; }"
                                "QPushButton:hover { background: %3; }")
                     .arg(c.primary, family, c.border_strong));
        QCOMPARE(w->styleSheet(),
                 QStringLiteral("QMainWindow { background: transparent; border: none; }"
                                "QWidget#processRoot { background: %1; border: none; border-radius: 12px; }"
                                "QWidget { font-family: '%2'; }"
                                "QFrame#processColumn { background: %3; border: 1px solid %4; border-radius: 9px; }")
                     .arg(c.window, family, c.card, c.border));
        QVERIFY(w->table_for("Protected")
                    ->styleSheet()
                    .contains("QHeaderView::section { background: transparent; color: " + c.muted
                              + "; border: none; padding: 4px 5px; font-weight: 600; font-size: 8pt; font-family: '"
                              + family + "'; }"));
        // Built as laid out: names, sections and the fixed header widths.
        QCOMPARE(w->centralWidget()->objectName(), QStringLiteral("processRoot"));
        QCOMPARE(w->findChildren<QFrame*>("processColumn").size(), 3);
        QTableWidget* apps = w->findChild<QTableWidget*>("table_User_App");
        QVERIFY(apps && apps == w->table_for("User App"));
        QCOMPARE(apps->horizontalHeader()->sectionSize(0), 28);
        QCOMPARE(apps->horizontalHeader()->sectionSize(3), 72);
        QCOMPARE(w->status->textFormat(), Qt::PlainText);
        QCOMPARE(w->_all_tables().size(), 3);
    }

    void launcher_page_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("text");
        QTest::newRow("signature") << "signature" << false << THEMES().signature.green << "#10122A";
        QTest::newRow("dark") << "dark" << false << THEMES().dark.primary << "#FFFFFF";
        QTest::newRow("equal copy of signature") << "signature" << true << THEMES().signature.primary << "#FFFFFF";
    }

    void launcher_page()
    {
        QFETCH(QString, theme);
        QFETCH(bool, copy);
        QFETCH(QString, background);
        QFETCH(QString, text);
        int opened = 0;
        ProcessManagerPage page([&opened] { ++opened; });
        const ThemeColors copied = THEMES().at(theme);
        page.apply(copy ? copied : THEMES().at(theme), TEXTS().at(QStringLiteral("eng")));
        QVERIFY(page.open_btn->styleSheet().contains("background: " + background + "; color: " + text + ";"));
        QCOMPARE(page.open_btn->text(), QStringLiteral("OPEN PROCESS MANAGER"));
        QCOMPARE(page.subtitle->text(),
                 QStringLiteral("Quickly manage active processes without replacing Task Manager."));
        QTest::mouseClick(page.open_btn, Qt::LeftButton);
        QTest::mouseClick(page.open_btn, Qt::LeftButton);
        QCOMPARE(opened, 2);
    }
};

QTEST_MAIN(TestProcessWindow)
#include "test_process_window.moc"
