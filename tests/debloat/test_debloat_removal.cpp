// App removal from the debloat window: the exact PowerShell command line for a selection,
// how each kind of outcome reads and what it does to the ticks, the inputs that run nothing,
// and the window's state while a removal runs in the background. PowerShell is the stand-in
// tool on a temporary simulated machine.

#include "../tools/patience.h"
#include "../tools/stand_in_tools.h"
#include "debloat_test_support.h"

#include "core/texts.h"
#include "core/themes.h"
#include "debloat/debloat_check_row.h"
#include "debloat/debloat_window.h"
#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_platform_builder.h"
#include "platform/testing/thread_names.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

// The whole script for clipchamp, teams and teams_personal: catalogue order, the shared
// pattern twice.
const QByteArray GOLDEN_SCRIPT =
    "\n"
    "$targets = @(\"Clipchamp\\.Clipchamp\", \"Clipchamp\", \"MSTeams\", \"MicrosoftTeams\", \"MSTeams\")\n"
    "$installed = Get-AppxPackage -AllUsers\n"
    "$provisioned = Get-AppxProvisionedPackage -Online\n"
    "foreach ($t in $targets) {\n"
    "  $rx = $t\n"
    "  $matches = $installed | Where-Object { $_.Name -match $rx -or $_.PackageFullName -match $rx }\n"
    "  foreach ($m in $matches) {\n"
    "    try { Remove-AppxPackage -Package $m.PackageFullName -AllUsers -ErrorAction Stop } catch { try { "
    "Remove-AppxPackage -Package $m.PackageFullName -ErrorAction Stop } catch {} }\n"
    "  }\n"
    "  $prov = $provisioned | Where-Object { $_.DisplayName -match $rx -or $_.PackageName -match $rx }\n"
    "  foreach ($p in $prov) { try { Remove-AppxProvisionedPackage -Online -PackageName $p.PackageName "
    "-ErrorAction Stop | Out-Null } catch {} }\n"
    "}\n";

DebloatCheckRow* row(const DebloatWindow& w, const QString& key)
{
    for (const auto& [name, r] : w.checks)
        if (name == key)
            return r;
    return nullptr;
}

QPushButton* preset(const DebloatWindow& w, const QString& key)
{
    for (const auto& [name, button] : w.preset_buttons)
        if (name == key)
            return button;
    return nullptr;
}

QString text(const char* key) { return TEXTS().at("eng")[key]; }

}  // namespace

class TestDebloatRemoval : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString bin;  // the machine's tool folder
    std::shared_ptr<const Platform> machine;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<DebloatWindow> window;

    // A seeded machine folder: the layout and its marker, and the stand-in as "powershell".
    std::shared_ptr<const Platform> make_machine(const QString& name, bool with_powershell)
    {
        auto root = SimMachine::initialise(dir.filePath(name).toStdString());
        if (!root.ok())
            return nullptr;
        const QString tools = QString::fromStdString(SimMachine(*root).binFolder());
        if (with_powershell && !installStandInTools(tools, {"powershell"}))
            return nullptr;
        if (with_powershell)
            bin = tools;
        BackendMode mode;
        mode.kind = BackendMode::Kind::Simulated;
        mode.simRoot = *root;
        return makePlatform(mode);
    }

    DebloatWindow& open_window()
    {
        owner.reset(debloat_test::make_owner("light", "eng"));
        window = std::make_unique<DebloatWindow>(owner.get());
        window->show();
        return *window;
    }

    // Strip It, answered with Continue.
    void strip_and_continue()
    {
        debloat_test::answer_confirmation(window.get(), [](QDialog* d) { d->accept(); });
        QTest::mouseClick(window->strip, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(debloat_test::enter_program_folder(dir));
        machine = make_machine("machine", true);
        QVERIFY(machine);
    }

    void init() { resetStandIns(bin); }

    void cleanup()
    {
        window.reset();
        owner.reset();
    }

    void command_line_for_a_selection()
    {
        ScopedPlatform scope(machine);
        DebloatWindow& w = open_window();
        // Ticked last row first: the script still follows the catalogue.
        for (const char* key : {"teams_personal", "teams", "clipchamp"})
            QTest::mouseClick(row(w, key)->label, Qt::LeftButton);
        QString question;
        debloat_test::answer_confirmation(&w, [&](QDialog* d) {
            question = d->findChild<QLabel*>()->text();
            QCOMPARE(d->windowTitle(), text("confirm_debloat"));
            QVERIFY(d->isModal());
            QCOMPARE(d->minimumWidth(), 470);
            debloat_test::dialog_button(d, text("continue"))->click();
        });
        QTest::mouseClick(w.strip, Qt::LeftButton);
        QCOMPARE(question, fill(text("remove_apps"), {{"count", "3"}}));
        TRY_COMPARE(w.count->text(), text("debloat_completed"));

        const auto calls = readStandInCalls(bin);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].size(), 6);  // the tool name and exactly five arguments
        QCOMPARE(calls[0].mid(0, 5),
                 (QList<QByteArray>{"powershell", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command"}));
        QCOMPARE(calls[0][5], GOLDEN_SCRIPT);
        // A completed run clears the whole choice, each untick as a manual one.
        QVERIFY(w._selected_keys.isEmpty());
        for (const auto& [name, r] : w.checks)
            QVERIFY(!r->isChecked());
        QVERIFY(preset(w, "custom")->isChecked());
        QVERIFY(preset(w, "custom")->property("active").toBool());
        // The next re-theming puts the count back.
        w.apply_theme("dark", "eng");
        QCOMPARE(w.count->text(), QStringLiteral("0 apps selected for removal"));
    }

    // Each way of choosing hands PowerShell exactly its own apps, in catalogue order; the
    // confirmation counts them, speaks the window's current language and wears its theme, and
    // the outcome is written in that language.
    void each_choice_reaches_powershell_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lang");  // put on the window after it opened in light English
        QTest::addColumn<QStringList>("steps");  // a preset key, or +key / -key for a click on a row
        QTest::addColumn<QStringList>("removed");  // the keys whose patterns PowerShell gets

        const QStringList minimal{"bingnews", "bingweather", "clipchamp", "feedback", "getstarted", "solitaire"};
        const QStringList recommended = minimal
            + QStringList{"alarms",    "appconnector",  "commsphone",  "connectivity",  "copilot",   "devhome",
                          "gethelp",   "maps",          "messaging",   "mixedreality",  "officehub", "oneconnect",
                          "outlook",   "people",        "phone",       "powerautomate", "print3d",   "quickassist",
                          "skype",     "soundrecorder", "stickynotes", "sway",          "teams",     "todolist",
                          "zunemusic", "zunevideo"};
        const QStringList extreme =
            recommended + QStringList{"3dbuilder",  "bingfinance",    "bingfood",   "binghealth", "bingsearch",
                                      "bingsports", "bingtranslator", "bingtravel", "onenote"};

        QTest::newRow("minimal") << "light"
                                 << "eng" << QStringList{"minimal"} << minimal;
        QTest::newRow("recommended") << "light"
                                     << "eng" << QStringList{"recommended"} << recommended;
        QTest::newRow("extreme") << "signature"
                                 << "eng" << QStringList{"extreme"} << extreme;
        QTest::newRow("a tick beyond minimal")
            << "light"
            << "eng" << QStringList{"minimal", "+paint"} << minimal + QStringList{"paint"};
        QStringList without_solitaire = minimal;
        without_solitaire.removeOne("solitaire");
        QTest::newRow("an untick inside minimal") << "light"
                                                  << "eng" << QStringList{"minimal", "-solitaire"} << without_solitaire;
        QStringList italian = extreme;
        italian.removeOne("onenote");
        italian << "todos";
        QTest::newRow("in Italian, dark") << "dark"
                                          << "ita" << QStringList{"extreme", "-onenote", "+todos"} << italian;
    }

    void each_choice_reaches_powershell()
    {
        QFETCH(QString, theme);
        QFETCH(QString, lang);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, removed);
        testing::FakePlatformBuilder fakes;
        fakes.commands().on({"powershell"}, CommandRun{0, "", ""});
        ScopedPlatform scope(fakes.build());
        DebloatWindow& w = open_window();
        w.apply_theme(theme, lang);
        for (const QString& step : steps) {
            if (step.startsWith('+') || step.startsWith('-'))
                QTest::mouseClick(row(w, step.mid(1))->label, Qt::LeftButton);
            else
                QTest::mouseClick(preset(w, step), Qt::LeftButton);
        }

        // Seen while the confirmation is open, then it is accepted whatever it showed.
        QWidget* parent = nullptr;
        QString title, question;
        QStringList captions;
        QColor button;
        debloat_test::answer_modal(&w, [&](QDialog* d) {
            parent = d->parentWidget();
            title = d->windowTitle();
            question = d->findChild<QLabel*>()->text();
            const auto buttons = d->findChildren<QPushButton*>();
            for (QPushButton* b : buttons)
                captions << b->text();
            // Away from the caption, just inside the border.
            if (!buttons.isEmpty())
                button = buttons.last()->grab().toImage().pixelColor(buttons.last()->width() / 2, 3);
            d->accept();
        });
        QTest::mouseClick(w.strip, Qt::LeftButton);
        const TextTable& t = TEXTS().at(lang);
        QVERIFY2(parent == &w, "the confirmation is not a dialog of the debloat window");
        QCOMPARE(title, t["confirm_debloat"]);
        QCOMPARE(question, fill(t["remove_apps"], {{"count", QString::number(removed.size())}}));
        QCOMPARE(captions, (QStringList{t["cancel"], t["continue"]}));
        QCOMPARE(button.name(QColor::HexRgb).toUpper(), THEMES().at(theme).card.toUpper());

        TRY_VERIFY(!w.removal_running());
        QCOMPARE(w.count->text(), t["debloat_completed"]);
        const auto calls = fakes.commands().calls();
        QCOMPARE(calls.size(), std::size_t(1));
        QCOMPARE(calls[0].args.size(), std::size_t(5));
        QStringList expected;
        for (const DebloatApp& app : DebloatWindow::APPS)
            if (removed.contains(app.key))
                for (const QString& pattern : app.patterns)
                    expected << u'"' + pattern + u'"';
        const QString script = QString::fromStdString(calls[0].args[4]);
        const QString first = script.section(u'\n', 1, 1);
        const QString head = QStringLiteral("$targets = @(");
        QVERIFY2(first.startsWith(head) && first.endsWith(u')'), qPrintable(first));
        QCOMPARE(first.mid(head.size(), first.size() - head.size() - 1).split(QStringLiteral(", ")), expected);
        QVERIFY(w._selected_keys.isEmpty());
        for (const auto& [name, r] : w.checks)
            QVERIFY2(!r->isChecked(), qPrintable(name));
    }

    void the_run_is_unbounded_and_hidden()
    {
        testing::FakePlatformBuilder fakes;
        fakes.commands().on({"powershell"}, CommandRun{0, "", ""});
        ScopedPlatform scope(fakes.build());
        DebloatWindow& w = open_window();
        QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        strip_and_continue();
        TRY_COMPARE(w.count->text(), text("debloat_completed"));
        const auto calls = fakes.commands().calls();
        QCOMPARE(calls.size(), std::size_t(1));
        QCOMPARE(calls[0].program, std::string("powershell"));
        QVERIFY(!calls[0].timeout);
        QVERIFY(calls[0].hideWindow);
        QVERIFY(!calls[0].discardStderr);
        // It can be ended on request, and was not.
        QVERIFY(calls[0].cancel && !calls[0].cancel->load());
    }

    // A prompt can never hold the removal: PowerShell reads from the null device.
    void standard_input_is_the_null_device()
    {
        auto platform = make_machine("script", false);
        QVERIFY(platform);
        const QString tools = dir.filePath("script/bin");
        const QString script = tools + "/powershell";
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("#!/bin/sh\nreadlink /proc/$$/fd/0 > '%1/stdin.txt'\nexit 0\n").arg(tools).toUtf8());
        file.close();
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ScopedPlatform scope(platform);
        DebloatWindow& w = open_window();
        QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        strip_and_continue();
        TRY_COMPARE(w.count->text(), text("debloat_completed"));
        QFile seen(tools + "/stdin.txt");
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(seen.readAll().trimmed(), QByteArray("/dev/null"));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("machine");  // sim, empty (no powershell), host
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("status");  // a text key, or the failure text's start
        QTest::addColumn<bool>("kept");

        QTest::newRow("exit 0") << "sim" << QByteArray("exit=0\n") << QByteArray() << "debloat_completed" << false;
        QTest::newRow("exit 1, ACCESS DENIED")
            << "sim" << QByteArray("exit=1\n") << QByteArray("Get-AppxPackage : ACCESS DENIED\r\n") << "admin_required"
            << true;
        QTest::newRow("exit 0, Access is denied")
            << "sim" << QByteArray("exit=0\n") << QByteArray("Get-AppxProvisionedPackage : Access is denied.\r\n")
            << "admin_required" << true;
        QTest::newRow("requires elevation")
            << "sim" << QByteArray("exit=1\n")
            << QByteArray("Get-AppxProvisionedPackage : The requested operation requires elevation.\r\n")
            << "admin_required" << true;
        QTest::newRow("access code only") << "sim" << QByteArray("exit=1\n")
                                          << QByteArray("Get-AppxPackage : 0x80070005\r\n") << "admin_required" << true;
        QTest::newRow("elevation code only")
            << "sim" << QByteArray("exit=1\n") << QByteArray("Remove-AppxPackage : 0x800702E4\r\n") << "admin_required"
            << true;
        QTest::newRow("exit 1, other text")
            << "sim" << QByteArray("exit=1\n")
            << QByteArray("\r\n  \r\nGet-AppxPackage : The service cannot be started.\r\nAt line:3 char:14\r\n")
            << "Debloat failed: Get-AppxPackage : The service cannot be started." << true;
        const QByteArray long_line =
            "Get-AppxPackage : Deployment failed with HRESULT: 0x80073CF9, the package repository "
            "is corrupted and could not be opened for reading because of a fault in the "
            "deployment service on this machine.";
        QTest::newRow("exit 1, a long line") << "sim" << QByteArray("exit=1\n") << long_line + "\r\n"
                                             << "Debloat failed: " + QString(long_line) << true;
        QTest::newRow("exit 3, no text") << "sim" << QByteArray("exit=3\n") << QByteArray()
                                         << "Debloat failed: exit code 3" << true;
        QTest::newRow("not found") << "empty" << QByteArray() << QByteArray() << "Debloat failed: " << true;
        QTest::newRow("host refusal") << "host" << QByteArray() << QByteArray() << "Debloat failed: " << true;
    }

    void outcomes()
    {
        QFETCH(QString, machine);
        QFETCH(QByteArray, behaviour);
        QFETCH(QByteArray, err);
        QFETCH(QString, status);
        QFETCH(bool, kept);

        std::shared_ptr<const Platform> platform = this->machine;
        if (machine == "empty")
            platform = make_machine("empty", false);
        else if (machine == "host")
            platform = makePlatform(BackendMode{});  // refuses every Windows tool
        QVERIFY(platform);
        QVERIFY(setStandInBehaviour(bin, "powershell", behaviour));
        if (!err.isEmpty())
            QVERIFY(setStandInOutput(bin, "powershell", {}, err));
        ScopedPlatform scope(platform);

        DebloatWindow& w = open_window();
        QTest::mouseClick(preset(w, "recommended"), Qt::LeftButton);
        QTest::mouseClick(row(w, "paint")->label, Qt::LeftButton);
        // Whatever the outcome, the window never freezes while the removal starts, runs or
        // reports.
        EventLoopStallWatch watch;
        strip_and_continue();
        TRY_VERIFY(!w.removal_running());
        QVERIFY2(watch.longest_ms() < test_patience::FREEZE_MS,
                 qPrintable(QStringLiteral("%1 ms without serving a timer").arg(watch.longest_ms())));
        const QString expected = status.contains(' ') ? status : text(status.toUtf8().constData());
        if (status.endsWith(": ")) {
            QVERIFY2(w.count->text().startsWith(expected), qPrintable(w.count->text()));
            QVERIFY(w.count->text().size() > expected.size());  // the system's own message follows
        } else {
            QCOMPARE(w.count->text(), expected);
        }
        // However long the message, the window keeps its size and the line its place, once the
        // layout has taken the new text in.
        QStringList faults;
        const auto laid_out = [&] {
            faults.clear();
            if (w.size() != QSize(760, 761))
                faults << QStringLiteral("the window is %1x%2").arg(w.width()).arg(w.height());
            if (!w.centralWidget()->geometry().contains(w.count->geometry()))
                faults << QStringLiteral("the line leaves the window");
            if (w.count->minimumSizeHint().width() > w.count->width())
                faults << QStringLiteral("the message is cut: %1 px wide of %2")
                              .arg(w.count->width())
                              .arg(w.count->minimumSizeHint().width());
            if (w.count->heightForWidth(w.count->width()) > w.count->height())
                faults << QStringLiteral("the message is cut: %1 px high of %2")
                              .arg(w.count->height())
                              .arg(w.count->heightForWidth(w.count->width()));
            return faults.isEmpty();
        };
        TRY_VERIFY2(laid_out(), qPrintable(faults.join(u'\n')));
        QCOMPARE(int(w._selected_keys.size()), kept ? 33 : 0);
        QCOMPARE(row(w, "paint")->isChecked(), kept);
        QCOMPARE(row(w, "copilot")->isChecked(), kept);
        QVERIFY(preset(w, "custom")->isChecked());
        QCOMPARE(readStandInCalls(bin).size(), machine == "sim" ? 1 : 0);
    }

    void nothing_runs_data()
    {
        QTest::addColumn<QString>("answer");  // none (nothing ticked), cancel, escape, close
        QTest::newRow("empty selection") << "none";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("dialog closed") << "close";
    }

    void nothing_runs()
    {
        QFETCH(QString, answer);
        ScopedPlatform scope(machine);
        DebloatWindow& w = open_window();
        if (answer != "none")
            QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        const QString before = w.count->text();
        bool asked = false;
        debloat_test::answer_confirmation(&w, [&](QDialog* d) {
            asked = true;
            if (answer == "cancel")
                debloat_test::dialog_button(d, text("cancel"))->click();
            else if (answer == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        QTest::mouseClick(w.strip, Qt::LeftButton);
        QCOMPARE(asked, answer != "none");
        QVERIFY(!w.removal_running());
        QCOMPARE(w.count->text(), answer == "none" ? text("select_app") : before);
        QCOMPARE(int(w._selected_keys.size()), answer == "none" ? 0 : 6);
        QVERIFY(readStandInCalls(bin).isEmpty());
        if (answer == "none") {
            // A removal message stays only until the count is next written.
            w.apply_theme("light", "ita");
            QCOMPARE(w.count->text(), QStringLiteral("0 app selezionate per la rimozione"));
        }
        for (QDialog* d : w.findChildren<QDialog*>())
            QVERIFY(!d->isVisible());
    }

    void while_it_runs_and_when_hidden()
    {
        ScopedPlatform scope(machine);
        QVERIFY(setStandInBehaviour(bin, "powershell", "sleep_ms=1500\n"));
        DebloatWindow& w = open_window();
        QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        strip_and_continue();
        QVERIFY(w.removal_running());
        QCOMPARE(w.count->text(), text("debloat_running"));
        QVERIFY(!w.strip->isEnabled());
        for (const auto& [name, button] : w.preset_buttons)
            QVERIFY(!button->isEnabled());
        QVERIFY(!w.scroll->widget()->isEnabled());  // the ticks stay what is being removed
        QTest::mouseClick(row(w, "paint")->label, Qt::LeftButton);
        QVERIFY(!row(w, "paint")->isChecked());
        // A switch of language while it runs keeps saying so.
        w.apply_theme("dark", "ita");
        QCOMPARE(w.count->text(), TEXTS().at("ita")["debloat_running"]);

        // Closed while it runs: the outcome is there when the window is opened again.
        w.close();
        TRY_VERIFY(!w.removal_running());
        QVERIFY(!w.isVisible());
        w.apply_theme("light", "eng");  // what each opening does first
        w.show();
        QCOMPARE(w.count->text(), text("debloat_completed"));
        QVERIFY(w.strip->isEnabled());
        QVERIFY(w.scroll->widget()->isEnabled());
        QVERIFY(w._selected_keys.isEmpty());
        QCOMPARE(readStandInCalls(bin).size(), 1);
    }

    // Only a request to close the program a second time ends a removal: PowerShell goes at
    // once with its children, and the run reports nothing, so nothing counts as removed.
    void ending_the_run_ends_powershell_at_once()
    {
        ScopedPlatform scope(machine);
        // It would sleep on past every wait of this test, and so would a child of its own that
        // holds its output open.
        QVERIFY(setStandInBehaviour(
            bin, "powershell",
            QStringLiteral("sleep_ms=%1\ngrandchild_ms=%1\n").arg(2 * test_patience::HANG_MS).toUtf8()));
        DebloatWindow& w = open_window();
        QSignalSpy ended(&w, &DebloatWindow::removal_ended);
        QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        strip_and_continue();
        TRY_COMPARE(standInProcesses(bin), 2);  // PowerShell and its child run
        QVERIFY(w.removal_running());

        QElapsedTimer clock;
        clock.start();
        w.end_removal();
        QVERIFY(!w.removal_running());
        TRY_COMPARE(zaruza::platform::testing::threadsNamed("ZARUZA-Debloat"), 0);
        TRY_COMPARE(standInProcesses(bin), 0);
        // The runner looks at the request every 50 ms, then kills the whole process group.
        QVERIFY2(
            clock.elapsed() < 50 + test_patience::MARGIN_MS,
            qPrintable(QStringLiteral("the run and its processes ended %1 ms after the request").arg(clock.elapsed())));
        QVERIFY(timers_due_within(0));  // anything the run still handed back has been served
        QCOMPARE(ended.size(), 0);
        QCOMPARE(w.count->text(), fill(text("selected_apps"), {{"count", "6"}}));
        QCOMPARE(int(w._selected_keys.size()), 6);
        QVERIFY(row(w, "clipchamp")->isChecked());
        QVERIFY(w.strip->isEnabled());
    }

    // An ended run's cut and a held close belong to that run: the next one runs to its end and
    // says that it runs, not that the program waits for it. Neither request touches a window
    // with nothing running.
    void each_run_starts_afresh()
    {
        ScopedPlatform scope(machine);
        QVERIFY(setStandInBehaviour(bin, "powershell",
                                    QStringLiteral("sleep_ms=%1\n").arg(2 * test_patience::HANG_MS).toUtf8()));
        DebloatWindow& w = open_window();
        QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        strip_and_continue();
        TRY_COMPARE(readStandInCalls(bin).size(), 1);  // PowerShell has started
        w.end_removal();
        TRY_COMPARE(zaruza::platform::testing::threadsNamed("ZARUZA-Debloat"), 0);

        QVERIFY(setStandInBehaviour(bin, "powershell", "exit=0\n"));
        strip_and_continue();  // the ticks were kept
        w.close_after_removal();
        QCOMPARE(w.count->text(), text("debloat_close_waits"));
        TRY_COMPARE(w.count->text(), text("debloat_completed"));
        // With nothing running, neither request does anything.
        w.end_removal();
        w.close_after_removal();
        QCOMPARE(w.count->text(), text("debloat_completed"));

        QTest::mouseClick(preset(w, "minimal"), Qt::LeftButton);
        strip_and_continue();
        QCOMPARE(w.count->text(), text("debloat_running"));
        TRY_COMPARE(w.count->text(), text("debloat_completed"));
        QCOMPARE(readStandInCalls(bin).size(), 3);
    }

    void destroying_the_window_waits_for_the_run()
    {
        ScopedPlatform scope(machine);
        QVERIFY(setStandInBehaviour(bin, "powershell", "sleep_ms=600\n"));
        open_window();
        QTest::mouseClick(preset(*window, "minimal"), Qt::LeftButton);
        // Started before PowerShell can be: its whole sleep lies inside what the clock measures.
        QElapsedTimer clock;
        clock.start();
        strip_and_continue();
        QVERIFY(window->removal_running());
        TRY_COMPARE(readStandInCalls(bin).size(), 1);  // PowerShell has started
        window.reset();
        // The run was neither cut nor left behind: the stand-in slept its full time.
        QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(TestDebloatRemoval)
#include "test_debloat_removal.moc"
