// What the user does on the process window and on its launcher page, followed to where it must
// arrive: a tick, by its box or by a click on the row, to the process that ends or whose
// folder opens; each button to its own action; the headings over their tables; the window's
// language in every text it writes; and the theme and language the main window hands over.
#include "process_test_support.h"

#include "processes/process_manager_page.h"
#include "widgets/themed_check_indicator.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace zaruza;
using namespace zaruza::process_test;
using platform::testing::FakeProcess;

namespace {

// What a modal dialog showed when it came up.
struct SeenDialog {
    QWidget* parent = nullptr;
    QString title;
    QString message;
    QStringList buttons;  // in the row's order
};

// While it lives, every modal dialog that comes up is noted and answered with its last button
// (the confirmation's End Process). It checks nothing itself, so no dialog is left open.
class DialogConfirmer {
public:
    DialogConfirmer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            SeenDialog seen;
            seen.parent = dialog->parentWidget();
            seen.title = dialog->windowTitle();
            if (const QLabel* label = dialog->findChild<QLabel*>())
                seen.message = label->text();
            const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
            for (const QPushButton* b : buttons)
                seen.buttons.append(b->text());
            m_seen.append(seen);
            if (buttons.isEmpty())
                dialog->reject();
            else
                buttons.last()->click();
        });
        m_poll.start(10);
    }
    const QList<SeenDialog>& seen() const { return m_seen; }

private:
    QTimer m_poll;
    QList<SeenDialog> m_seen;
};

// The key of the table that lists the pid, or an empty text.
QString table_of(ProcessManagerWindow& w, quint32 pid)
{
    for (const QString& key : ProcessManagerWindow::CATEGORY_KEYS())
        if (w._find_row(w.table_for(key), pid) >= 0)
            return key;
    return {};
}

}  // namespace

class TestProcessWiring : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeMachine> machine;

    // The processes every window row starts with: one in each table, and a neighbour beside
    // the ones the rows pick, so a choice that lands one row off shows.
    static std::string exe_of(quint32 pid)
    {
        switch (pid) {
        case 30:
            return "C:\\Tools\\tool.exe";
        case 31:
            return "C:\\Program Files\\Notes\\notes.exe";
        case 60:
            return "D:\\Games\\mygame.exe";
        case 61:
            return "D:\\Games\\othergame.exe";
        default:
            return "C:\\Windows\\System32\\svchost.exe";
        }
    }
    void add(Pid pid, const std::string& name)
    {
        FakeProcess p;
        p.info.pid = pid;
        p.info.name = name;
        p.info.createTime = 1'699'999'000.0 + pid;
        p.info.exe = exe_of(pid);
        machine->processes().add(p);
    }

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }
    void init() { machine = std::make_unique<FakeMachine>(); }
    void cleanup() { machine.reset(); }

    void window_choices_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("tick");  // "box": its tick box; "name": a click on its name; "": none
        QTest::addColumn<int>("pid");  // the process ticked
        QTest::addColumn<QString>("press");  // the button pressed then
        QTest::addColumn<QString>("status");  // the status line afterwards
        QTest::addColumn<QStringList>("dialog");  // title, message and buttons of the confirmation
        QTest::addColumn<QStringList>("headings");  // over the Protected, Gaming and User App tables
        const QStringList none;
        QTest::newRow("a game ticked by its box and ended")
            << "eng"
            << "box" << 60 << "end"
            << "Processes ended: 1"
            << QStringList{"END PROCESSES", "End the selected processes?\n\nmygame.exe", "Cancel", "End Process"}
            << QStringList{"Protected", "Gaming", "User apps"};
        QTest::newRow("an app ticked by its box and ended, in Italian")
            << "ita"
            << "box" << 31 << "end"
            << "Processi terminati: 1"
            << QStringList{"TERMINA PROCESSI", "Terminare i processi selezionati?\n\nnotes.exe", "Annulla",
                           "Termina processo"}
            << QStringList{"Protetti", "Gaming", "App utente"};
        QTest::newRow("a game ticked by its name, its location opened") << "eng"
                                                                        << "name" << 60 << "location"
                                                                        << "File location opened." << none << none;
        QTest::newRow("an app ticked by its name, its location opened, in Italian")
            << "ita"
            << "name" << 30 << "location"
            << "Posizione del file aperta." << none << none;
        QTest::newRow("nothing ticked, location, in Italian")
            << "ita"
            << "" << 0 << "location"
            << "Seleziona un solo processo per aprirne la posizione." << none << none;
        QTest::newRow("nothing ticked, end, in Italian")
            << "ita"
            << "" << 0 << "end"
            << "Seleziona almeno un processo che può essere chiuso." << none << none;
        QTest::newRow("refresh lists a process started since") << "eng"
                                                               << "" << 0 << "refresh"
                                                               << "Active processes: 6  •  Selected: 0" << none << none;
        QTest::newRow("a refresh that cannot read the processes, in Italian")
            << "ita"
            << "" << 0 << "refresh, failing"
            << "Impossibile leggere i processi: the table is locked" << none << none;
        QTest::newRow("close") << "eng"
                               << "" << 0 << "close"
                               << "" << none << none;
    }

    void window_choices()
    {
        QFETCH(QString, lang);
        QFETCH(QString, tick);
        QFETCH(int, pid);
        QFETCH(QString, press);
        QFETCH(QString, status);
        QFETCH(QStringList, dialog);
        QFETCH(QStringList, headings);
        add(10, "svchost.exe");
        add(30, "tool.exe");
        add(31, "notes.exe");
        add(60, "mygame.exe");
        add(61, "othergame.exe");
        auto w = shown_window();
        QVERIFY(w);
        w->apply_theme(QStringLiteral("dark"), lang);
        QCOMPARE(row_names(w->table_for("User App")), (QStringList{"notes.exe", "tool.exe"}));
        QCOMPARE(row_names(w->table_for("Gaming")), (QStringList{"mygame.exe", "othergame.exe"}));

        // A heading names the table in its own column.
        for (int i = 0; i < headings.size(); ++i) {
            const QString key = ProcessManagerWindow::CATEGORY_KEYS()[i];
            const QLabel* heading = w->table_for(key)->parentWidget()->findChild<QLabel*>();
            QVERIFY(heading);
            QCOMPARE(heading->text(), headings[i]);
        }

        if (!tick.isEmpty()) {
            const QString key = table_of(*w, static_cast<quint32>(pid));
            QTableWidget* table = w->table_for(key);
            const int row = w->_find_row(table, static_cast<quint32>(pid));
            ThemedCheckIndicator* indicator = w->_indicator_from_row(key, row);
            QVERIFY(indicator);
            if (tick == u"box")
                QTest::mouseClick(indicator, Qt::LeftButton);
            else
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualItemRect(table->item(row, 1)).center());
            QVERIFY2(indicator->isChecked(), "the row's tick box is not ticked");
            const QString one_ticked = lang == u"ita" ? QStringLiteral("Processi attivi: 5  •  Selezionati: 1")
                                                      : QStringLiteral("Active processes: 5  •  Selected: 1");
            QCOMPARE(w->status->text(), one_ticked);
        }
        machine->processes().clearCalls();

        if (press == u"close") {
            QPointer<ProcessManagerWindow> alive = w.release();  // a closed window releases itself
            QSignalSpy closed(alive.data(), &ProcessManagerWindow::closed);
            QTest::mouseClick(alive->close_btn, Qt::LeftButton);
            const bool was_closed = closed.count() == 1;
            if (!was_closed)
                delete alive.data();  // it will not release itself
            QVERIFY2(was_closed, "the close button did not close the window");
            TRY_VERIFY(!alive);
            return;
        }
        if (press.startsWith(u"refresh")) {
            add(32, "later.exe");
            if (press == u"refresh, failing")
                machine->processes().failNextSnapshot(platform::Error::osError("the table is locked"));
            machine->gate->hold();
            QTest::mouseClick(w->refresh_btn, Qt::LeftButton);
            const bool started = w->_scan_busy;
            machine->gate->release();
            QVERIFY2(started, "the refresh button started no scan");
            TRY_VERIFY(!w->_scan_busy);
            QCOMPARE(w->status->text(), status);
            if (press == u"refresh")
                QCOMPARE(row_names(w->table_for("User App")), (QStringList{"notes.exe", "tool.exe", "later.exe"}));
            return;
        }

        DialogConfirmer dialogs;
        QTest::mouseClick(press == u"end" ? w->end_btn : w->location_btn, Qt::LeftButton);
        QCOMPARE(w->status->text(), status);
        const auto starts = machine->fakes.launcher().starts();
        QStringList calls;
        for (const std::string& call : machine->processes().calls())
            calls.append(QString::fromStdString(call));
        if (press == u"end" && pid != 0) {
            QCOMPARE(dialogs.seen().size(), 1);
            const SeenDialog& seen = dialogs.seen().front();
            QVERIFY2(seen.parent == w.get(), "the confirmation is not the process window's");
            QCOMPARE((QStringList{seen.title, seen.message} + seen.buttons), dialog);
            const QString p = QString::number(pid);
            QCOMPARE(calls, (QStringList{"open " + p, "terminate " + p, "wait " + p + " 2000"}));
            QVERIFY(starts.empty());
            return;
        }
        QCOMPARE(dialogs.seen().size(), 0);
        if (press == u"location" && pid != 0) {
            QCOMPARE(starts.size(), std::size_t(1));
            QCOMPARE(starts[0].argv,
                     (std::vector<std::string>{"explorer.exe", "/select,", exe_of(static_cast<quint32>(pid))}));
            QCOMPARE(calls, QStringList{"open " + QString::number(pid)});  // to check it is still that process
            return;
        }
        QVERIFY(starts.empty());
        QCOMPARE(calls, QStringList{});
    }

    // The launcher page's button opens the window in the main window's theme and language, and
    // a later switch in the main window reaches the open window; the page speaks the language too.
    void opened_from_the_main_window_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("switch_theme");  // once the window is open; empty: none
        QTest::addColumn<QString>("switch_lang");
        QTest::addColumn<QString>("theme_now");
        QTest::addColumn<QString>("lang_now");
        // The page's title, subtitle, panel title, panel text and button; then the window's title,
        // notice, search hint, refresh button, name column, Open Location, End Processes and
        // status line.
        QTest::addColumn<QStringList>("texts");
        const QStringList english{
            "Process Manager",
            "Quickly manage active processes without replacing Task Manager.",
            "Active processes",
            "Open Process Manager to view processes by category and manage only the selected ones.",
            "OPEN PROCESS MANAGER",
            "Process Manager",
            "Quickly check active processes and end only the ones you select.",
            "Search process...",
            "Refresh",
            "Process",
            "OPEN LOCATION",
            "END PROCESSES",
            "Active processes: 0  •  Selected: 0"};
        const QStringList italian{
            "Process Manager",
            "Gestisci rapidamente i processi attivi senza sostituire Gestione attività.",
            "Processi attivi",
            "Apri il Process Manager per visualizzare i processi divisi per tipo e gestire solo quelli selezionati.",
            "APRI PROCESS MANAGER",
            "Process Manager",
            "Controlla rapidamente i processi attivi e chiudi solo quelli selezionati.",
            "Cerca processo...",
            "Aggiorna",
            "Processo",
            "APRI POSIZIONE",
            "TERMINA PROCESSI",
            "Processi attivi: 0  •  Selezionati: 0"};
        QTest::newRow("dark, English") << "dark"
                                       << "eng"
                                       << ""
                                       << ""
                                       << "dark"
                                       << "eng" << english;
        QTest::newRow("signature, Italian") << "signature"
                                            << "ita"
                                            << ""
                                            << ""
                                            << "signature"
                                            << "ita" << italian;
        QTest::newRow("theme switched while open") << "light"
                                                   << "eng"
                                                   << "signature"
                                                   << ""
                                                   << "signature"
                                                   << "eng" << english;
        QTest::newRow("language switched while open") << "dark"
                                                      << "eng"
                                                      << ""
                                                      << "ita"
                                                      << "dark"
                                                      << "ita" << italian;
    }

    void opened_from_the_main_window()
    {
        QFETCH(QString, theme);
        QFETCH(QString, lang);
        QFETCH(QString, switch_theme);
        QFETCH(QString, switch_lang);
        QFETCH(QString, theme_now);
        QFETCH(QString, lang_now);
        QFETCH(QStringList, texts);
        auto main = app_test::make_window(
            dir, QStringLiteral("{\"theme\": \"%1\", \"language\": \"%2\"}").arg(theme, lang).toUtf8());
        QVERIFY(main);
        main->show();
        ProcessManagerPage* page = main->process_page;
        page->open_btn->click();
        QPointer<ProcessManagerWindow> w = main->process_window.data();
        QVERIFY2(w && w->isVisible(), "the page's button opened no process window");
        if (!switch_theme.isEmpty())
            main->set_theme(switch_theme);
        if (!switch_lang.isEmpty())
            main->set_lang(switch_lang);
        QCOMPARE(w->theme, theme_now);
        QCOMPARE(w->lang, lang_now);
        QStringList shown{page->title->text(), page->subtitle->text(), page->panel_title->text(),
                          page->panel_text->text(), page->open_btn->text()};
        shown << w->title->text() << w->notice->text() << w->search->placeholderText() << w->refresh_btn->text();
        // Every table names its column alike; the last one stands for them.
        shown << w->table_for("User App")->horizontalHeaderItem(1)->text() << w->location_btn->text()
              << w->end_btn->text() << w->status->text();
        QCOMPARE(shown, texts);
        const ThemeColors& c = THEMES().at(theme_now);
        const QString accent = theme_now == u"signature" ? c.green : c.primary;
        QVERIFY2(w->end_btn->styleSheet().contains("background: " + accent + ";"),
                 qPrintable(w->end_btn->styleSheet()));
        QVERIFY2(page->open_btn->styleSheet().contains("background: " + accent + ";"),
                 qPrintable(page->open_btn->styleSheet()));
        main->close();
    }
};

QTEST_MAIN(TestProcessWiring)
#include "test_process_wiring.moc"
