// Saving settings, the rebuild for a new scale (which must look exactly as a start at that
// scale and must wait for a running removal), the shutdown sequence, the donation link and the
// contact dialog of a main window built in-process in a temporary program folder, on fake
// platform facilities.

#include "../debloat/debloat_test_support.h"
#include "../tools/patience.h"
#include "../tools/refused_writes.h"
#include "app_test_support.h"

#include "app/health_card.h"
#include "app/main_window.h"
#include "app/signal_closer.h"
#include "boost/boost_page.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "debloat/debloat_window.h"
#include "gaming/gaming_mode_page.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "pages/contact_dialog.h"
#include "pages/settings_page.h"
#include "pages/support_addresses.h"
#include "platform/testing/fake_platform_builder.h"
#include "platform/testing/thread_names.h"
#include "processes/process_manager_window.h"
#include "widgets/responsive_check_option.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/window_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

using namespace zaruza;
using platform::testing::FakeCommandRunner;
using platform::testing::FakePlatformBuilder;

namespace {

// Tells of every close event its watched window receives.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(std::function<void()> on_close) : m_on_close(std::move(on_close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_on_close();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_on_close;
};

// Where a widget sits in its window: class and index among its siblings, from the top down.
// Two windows built by the same code give their widgets the same paths.
QString object_path(const QWidget* widget)
{
    QStringList steps;
    for (const QObject* object = widget; object && object->parent(); object = object->parent()) {
        const QObjectList siblings = object->parent()->children();
        steps.prepend(QStringLiteral("%1[%2]").arg(object->metaObject()->className()).arg(siblings.indexOf(object)));
    }
    return steps.join(QLatin1Char('/'));
}

// The point size and weight of every text-bearing widget of the window, by path.
QMap<QString, QString> text_fonts(QWidget* window)
{
    window->ensurePolished();
    QMap<QString, QString> fonts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QComboBox*>(widget)
            && !qobject_cast<QAbstractButton*>(widget))
            continue;
        widget->ensurePolished();
        const QFont font = widget->font();
        fonts.insert(object_path(widget),
                     QStringLiteral("%1 pt, weight %2").arg(font.pointSizeF()).arg(int(font.weight())));
    }
    return fonts;
}

// A stand-in PowerShell that answers only once it is let go (or at the hang ceiling, so that a
// test that fails never hangs), and is ended, as the real runner ends it, when its run's flag
// asks for that. Its state is shared with the handler, which the fake runner keeps and calls
// on the removal's thread: letting go on destruction frees a run that a failed test left held.
class HeldPowerShell {
public:
    // What it answers once let go: a clean exit, an error of its own, or a failure of the run
    // itself (thrown).
    enum class Answer { Completes, Fails, Throws };

    explicit HeldPowerShell(Answer answer = Answer::Completes) : m_state(std::make_shared<State>())
    {
        m_state->answer = answer;
    }
    ~HeldPowerShell() { release(); }
    HeldPowerShell(const HeldPowerShell&) = delete;
    HeldPowerShell& operator=(const HeldPowerShell&) = delete;

    FakeCommandRunner::Handler handler()
    {
        return [state = m_state](const platform::CommandSpec& spec) {
            using namespace std::chrono_literals;
            const auto asked_to_end = [&spec] { return spec.cancel && spec.cancel->load(); };
            std::unique_lock lock(state->mutex);
            state->started = true;
            state->changed.notify_all();
            // The flag is no part of the state: it is looked at every 10 ms, as the runner does
            // every 50 ms.
            const auto ceiling = std::chrono::steady_clock::now() + test_patience::HANG;
            while (!state->released && !asked_to_end() && std::chrono::steady_clock::now() < ceiling)
                state->changed.wait_for(lock, 10ms);
            state->answered = true;
            if (asked_to_end()) {
                state->ended = true;
                return platform::Result<platform::CommandRun>(
                    platform::Error::timedOut("powershell was cancelled and ended"));
            }
            switch (state->answer) {
            case Answer::Fails:
                return platform::Result<platform::CommandRun>(
                    platform::CommandRun{1, "", "Get-AppxPackage : The service cannot be started.\r\n"});
            case Answer::Throws:
                throw std::runtime_error("the run broke down");
            case Answer::Completes:
                break;
            }
            return platform::Result<platform::CommandRun>(FakeCommandRunner::output(""));
        };
    }
    bool started() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->started;
    }
    // True once PowerShell has given its answer: let go, ended, or at the ceiling.
    bool answered() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->answered;
    }
    // True once its run asked for it to be ended, and it was.
    bool ended() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->ended;
    }
    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool released = false;
        bool answered = false;
        bool ended = false;
        Answer answer = Answer::Completes;
    };
    std::shared_ptr<State> m_state;
};

// How long a removal is held after the Save while the window is watched for a freeze.
constexpr int HELD_SPAN_MS = 2000;

// The window drawn on each page of its stack, in stack order.
QList<QImage> page_images(MainWindow* window)
{
    QList<QImage> images;
    for (int i = 0; i < window->stack->count(); ++i) {
        window->stack->setCurrentIndex(i);
        images.append(window->grab().toImage());
    }
    return images;
}

}  // namespace

Q_DECLARE_METATYPE(HeldPowerShell::Answer)

// The power plan a seeded gaming session switched away from; its restore sets it again.
const std::string kGamingPlan = "a1b2c3d4-0000-4000-8000-00000000beef";

class TestMainWindowLifecycle : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakePlatformBuilder fakes;
    std::unique_ptr<platform::ScopedPlatform> scope;

    // The Boost tools as scripted answers that keep their state. Every restore the tools and
    // the registry receive is told to `boost_log`: "/setactive" with a plan's GUID, the GPU
    // value's deletion (noticed at the next command or by note_gpu_restore) and "set global"
    // with the original TCP values.
    QStringList* boost_log = nullptr;
    std::string plan, tcp;
    std::size_t registry_writes_seen = 0;

    void note_gpu_restore()
    {
        const auto writes = fakes.registry().writes();
        for (std::size_t i = registry_writes_seen; i < writes.size(); ++i) {
            if (writes[i].kind == platform::testing::FakeRegistry::Write::Kind::Delete && boost_log)
                boost_log->append(QStringLiteral("restore_gpu_boost"));
        }
        registry_writes_seen = writes.size();
    }

    void script_boost_tools()
    {
        using platform::CommandRun;
        using platform::CommandSpec;
        using platform::Result;
        using platform::testing::FakeCommandRunner;
        plan = "381b4222-f694-41f0-9685-ff5bb260df2e";
        tcp = "normal disabled";
        auto& run = fakes.commands();
        run.on({"powercfg", "/getactivescheme"}, FakeCommandRunner::Handler([this](const CommandSpec&) {
                   note_gpu_restore();
                   return Result<CommandRun>(FakeCommandRunner::output("Power Scheme GUID: " + plan + "  (Plan)\r\n"));
               }));
        run.on({"powercfg", "/setactive"}, FakeCommandRunner::Handler([this](const CommandSpec& spec) {
                   note_gpu_restore();
                   if (spec.args[1] == "SCHEME_MIN") {
                       plan = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
                   } else if (spec.args[1] == kGamingPlan) {
                       // The gaming session's own undo; the plan the Boost page set stays.
                       if (boost_log)
                           boost_log->append(QStringLiteral("shutdown"));
                   } else {
                       plan = spec.args[1];
                       if (boost_log)
                           boost_log->append(QStringLiteral("restore_cpu_boost"));
                   }
                   return Result<CommandRun>(FakeCommandRunner::output(""));
               }));
        run.on({"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::Handler([this](const CommandSpec&) {
                   note_gpu_restore();
                   const auto cut = tcp.find(' ');
                   return Result<CommandRun>(FakeCommandRunner::output(
                       "Receive-Side Scaling State : " + tcp.substr(cut + 1)
                       + "\r\nReceive Window Auto-Tuning Level : " + tcp.substr(0, cut) + "\r\n"));
               }));
        run.on({"netsh", "interface", "tcp", "set", "global"},
               FakeCommandRunner::Handler([this](const CommandSpec& spec) {
                   note_gpu_restore();
                   tcp = spec.args[4].substr(16) + " " + spec.args[5].substr(4);
                   if (tcp != "normal enabled" && boost_log)
                       boost_log->append(QStringLiteral("restore_network_boost"));
                   return Result<CommandRun>(FakeCommandRunner::output("Ok.\r\n"));
               }));
        platform::testing::FakeProcess game;
        game.info.pid = 4242;
        game.info.exe = "D:\\Games\\Nebula Racer\\NebulaRacer.exe";
        fakes.processes().add(game);
        platform::testing::FakeWindowSystem::Window window;
        window.id = 4243;
        window.thread = 4244;
        window.pid = 4242;
        fakes.windows().addWindow(window);
        registry_writes_seen = fakes.registry().writes().size();
    }

    // Applies the given Boost options on the window's page for real, with a game visited
    // first for the GPU step; the log starts empty afterwards.
    void boost_for_real(MainWindow* window, const QStringList& keys, QStringList& log)
    {
        script_boost_tools();
        boost_log = &log;
        fakes.windows().setForeground(4243);
        window->boost_page->_remember_last_non_zaruza_app();
        fakes.windows().setForeground(std::nullopt);
        for (const QString& key : keys)
            window->boost_page->item(key)->setChecked(true);
        window->boost_page->boost_btn->click();
        const QString status = window->boost_page->status->text();
        QVERIFY2(status.count(QStringLiteral("applied")) + status.count(QStringLiteral("set to High")) == keys.size(),
                 qPrintable(status));
        note_gpu_restore();
        log.clear();
    }

    QString settings_file() const { return app_test::settings_file(dir); }
    QString session_file() const { return dir.filePath(QStringLiteral("zaruza_gaming_session.json")); }
    bool write_session(const QByteArray& json) const
    {
        QFile file(session_file());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json) == json.size();
    }
    QByteArray read_settings() const { return app_test::read_settings(dir); }

    // Mirrors start-up: the settings fix the scale, the application is configured, then the
    // window is built. The caller owns the window.
    MainWindow* make_window(const QByteArray& json) { return app_test::make_window(dir, json).release(); }

    // A window started on the given settings, shown and made the application's window, with
    // the start-up work deferred to the event loop done.
    MainWindow* start_shown(const QByteArray& json)
    {
        MainWindow* window = make_window(json);
        if (!window)
            return nullptr;
        set_current_main_window(window);
        window->show();
        QTest::qWait(0);
        return window;
    }

    // The window's Debloat window, opened with the minimal preset ticked and its next
    // confirmation to be accepted: Strip It starts the removal.
    static QPointer<DebloatWindow> ready_to_strip(MainWindow* window)
    {
        window->open_debloat_window();
        QPointer<DebloatWindow> debloat = window->debloat_window.data();
        if (!debloat)
            return debloat;
        for (const auto& [key, button] : debloat->preset_buttons) {
            if (key == u"minimal")
                button->click();
        }
        debloat_test::answer_confirmation(debloat, [](QDialog* dialog) { dialog->accept(); });
        return debloat;
    }

    // Saves the window's settings with another scale, as its Settings page's Save does.
    static void save_scale(MainWindow* window, const QString& mode)
    {
        Settings values = window->settings_page->preferences;
        values.set("ui_scale", mode);
        window->apply_preferences(values);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QThread.*[Dd]estroyed"))); }

    void cleanup()
    {
        // Windows a failed test left behind; a main window takes its tool windows, top-level
        // widgets too, with it.
        QList<QPointer<MainWindow>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<MainWindow*>(widget))
                windows.append(window);
        }
        for (const QPointer<MainWindow>& window : windows) {
            if (window)
                window->close();
            delete window.data();
        }
        set_current_main_window(nullptr);
        fakes.commands().on({"powershell"}, FakeCommandRunner::Handler());
        QFile::remove(settings_file());
        QDir(session_file()).removeRecursively();
        QFile::remove(session_file());
    }

    void save_applies_live_data()
    {
        QTest::addColumn<QString>("target_exe");
        QTest::addColumn<bool>("scan_busy");
        QTest::addColumn<bool>("auto_scan");
        QTest::addColumn<bool>("scanned");

        QTest::newRow("no game chosen") << QString() << false << true << true;
        QTest::newRow("a game chosen") << QStringLiteral("C:\\Games\\game.exe") << false << true << false;
        QTest::newRow("a scan running") << QString() << true << true << false;
        QTest::newRow("automatic scan off") << QString() << false << false << false;
    }

    void save_applies_live()
    {
        QFETCH(QString, target_exe);
        QFETCH(bool, scan_busy);
        QFETCH(bool, auto_scan);
        QFETCH(bool, scanned);

        std::unique_ptr<MainWindow> window(make_window("{\"language\": \"eng\", \"last_page\": \"cleaner\"}"));
        QVERIFY(window);
        window->gaming_page->target_exe = target_exe;
        window->gaming_page->_scan_busy = scan_busy;

        Settings values = window->settings_page->preferences;
        values.set("theme", QStringLiteral("dark"));
        values.set("language", QStringLiteral("ara"));
        values.set("gaming_profile", QStringLiteral("extreme"));
        values.set("auto_game_scan", Json(auto_scan));
        window->apply_preferences(values);

        const QByteArray expected =
            QByteArray("{\r\n  \"theme\": \"dark\",\r\n  \"language\": \"ara\",\r\n"
                       "  \"ui_scale\": \"standard\",\r\n  \"remember_last_page\": true,\r\n"
                       "  \"last_page\": \"settings\",\r\n  \"gaming_profile\": \"extreme\",\r\n"
                       "  \"auto_game_scan\": ")
            + (auto_scan ? "true" : "false") + "\r\n}";
        QCOMPARE(read_settings(), expected);
        QCOMPARE(window->theme, QStringLiteral("dark"));
        QCOMPARE(window->lang, QStringLiteral("ara"));
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(window->preferences.text("last_page"), QStringLiteral("settings"));
        QCOMPARE(window->gaming_page->preferences.text("gaming_profile"), QStringLiteral("extreme"));
        QCOMPARE(window->gaming_page->profile, QStringLiteral("extreme"));
        QVERIFY(window->gaming_page->profile_button(QStringLiteral("extreme"))->isChecked());
        QVERIFY(window->gaming_page->option(QStringLiteral("network"))->isChecked());
        // A scan that starts marks the page busy until its result arrives.
        QCOMPARE(window->gaming_page->_scan_busy, scan_busy || scanned);
        TRY_VERIFY(scan_busy || !window->gaming_page->_scan_busy);
        window->gaming_page->_scan_busy = false;
        QCOMPARE(window->settings_page->status_kind, QStringLiteral("success"));
        QCOMPARE(window->settings_page->status->text(), TEXTS().at(QStringLiteral("ara"))["settings_saved"]);
        QCOMPARE(window->nav_buttons[0]->textLabel()->text(), TEXTS().at(QStringLiteral("ara"))["home"]);
        QCOMPARE(current_main_window(), nullptr);  // no rebuild
        window->close();
    }

    void failed_write_applies_nothing()
    {
        std::unique_ptr<MainWindow> window(make_window("{\"language\": \"eng\"}"));
        QVERIFY(window);
        const QByteArray before = read_settings();
        Settings values = window->settings_page->preferences;
        values.set("theme", QStringLiteral("dark"));
        values.set("language", QStringLiteral("ita"));
        const Settings preferences_before = window->preferences;
        {
            FileWritesRefused refused;
            window->apply_preferences(values);
        }

        QCOMPARE(read_settings(), before);
        const QString prefix = QStringLiteral("Unable to save settings: ");
        const QString status = window->settings_page->status->text();
        QVERIFY2(status.startsWith(prefix) && status.size() > prefix.size(), qPrintable(status));
        QCOMPARE(window->settings_page->status_kind, QStringLiteral("error"));
        QCOMPARE(window->theme, QStringLiteral("light"));
        QCOMPARE(window->lang, QStringLiteral("eng"));
        QVERIFY(window->preferences == preferences_before);
        window->close();
    }

    void scale_change_refused_while_gaming()
    {
        // A session left active makes the page active.
        QVERIFY(write_session("{\"state\": \"active\", \"target\": \"C:\\\\Games\\\\x.exe\"}"));
        std::unique_ptr<MainWindow> window(make_window("{\"language\": \"eng\"}"));
        QVERIFY(window);
        QVERIFY(window->gaming_page->is_active());
        const QByteArray before = read_settings();

        Settings values = window->settings_page->preferences;
        values.set("ui_scale", QStringLiteral("large"));
        window->apply_preferences(values);
        QCOMPARE(read_settings(), before);
        QCOMPARE(window->settings_page->status->text(), TEXTS().at(QStringLiteral("eng"))["gaming_scale_error"]);
        QCOMPARE(window->settings_page->status_kind, QStringLiteral("error"));
        QCOMPARE(window->preferences.text("ui_scale"), QStringLiteral("standard"));
        QCOMPARE(current_main_window(), nullptr);

        // The same scale during a session is saved as usual.
        values.set("ui_scale", QStringLiteral("standard"));
        values.set("theme", QStringLiteral("signature"));
        window->apply_preferences(values);
        QCOMPARE(load_settings().text("theme"), QStringLiteral("signature"));
        QCOMPARE(window->theme, QStringLiteral("signature"));
        window->close();  // restores the session: nothing to undo, the file goes
        QVERIFY(!QFile::exists(session_file()));
    }

    void new_scale_rebuilds_the_window()
    {
        QPointer<MainWindow> old = make_window("{\"language\": \"eng\"}");
        QVERIFY(old);
        set_current_main_window(old);
        old->show();
        old->move(140, 60);
        QTest::qWait(0);  // the start-up work deferred to the event loop is done, as in a real run
        QStringList log;
        boost_for_real(old, {"cpu", "network"}, log);
        old->open_debloat_window();
        QPointer<DebloatWindow> debloat = old->debloat_window.data();

        Settings values = old->settings_page->preferences;
        values.set("ui_scale", QStringLiteral("large"));
        old->apply_preferences(values);

        MainWindow* replacement = current_main_window();
        QVERIFY(replacement && replacement != old);
        QCOMPARE(old->_replacement_window.data(), replacement);
        // The old window is still open while its own Save handling runs.
        QVERIFY(old->isVisible());
        QVERIFY(log.isEmpty());
        QVERIFY(replacement->isVisible());
        QCOMPARE(replacement->pos(), QPoint(140, 60));
        QCOMPARE(replacement->size(), QSize(561, 875));
        QCOMPARE(replacement->stack->currentWidget(), replacement->settings_page);
        QCOMPARE(replacement->settings_page->status_kind, QStringLiteral("normal"));
        QVERIFY(!replacement->debloat_window);

        // Then it closes, undoing its Boost changes and taking its tool window with it, and goes.
        TRY_VERIFY(old.isNull());
        QCOMPARE(log, QStringList({"restore_cpu_boost", "restore_network_boost"}));
        boost_log = nullptr;
        QVERIFY(debloat.isNull());
        const Settings stored = load_settings();
        QCOMPARE(stored.text("ui_scale"), QStringLiteral("large"));
        QCOMPARE(stored.text("last_page"), QStringLiteral("settings"));
        QCOMPARE(UI_SCALE_MODE(), QStringLiteral("large"));

        replacement->close();
        delete replacement;
        set_current_main_window(nullptr);
    }

    void rebuilt_like_a_fresh_start_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("language");

        const std::pair<const char*, const char*> changes[] = {
            {"standard", "compact"}, {"compact", "standard"}, {"standard", "large"}};
        for (const char* language : {"rus", "ara"}) {
            for (const auto& [from, to] : changes)
                QTest::addRow("%s to %s, %s", from, to, language) << QString(from) << QString(to) << QString(language);
        }
    }

    void rebuilt_like_a_fresh_start()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, language);

        // No game scan: its result would come at a different moment in each window.
        QPointer<MainWindow> old = start_shown("{\"ui_scale\": \"" + from.toUtf8() + "\", \"language\": \""
                                               + language.toUtf8() + "\", \"auto_game_scan\": false}");
        QVERIFY(old);
        save_scale(old, to);
        MainWindow* rebuilt = current_main_window();
        QVERIFY(rebuilt && rebuilt != old);
        TRY_VERIFY(old.isNull());
        TRY_VERIFY(rebuilt->health->result.is_finished_check());
        const QMap<QString, QString> live = text_fonts(rebuilt);
        const QList<QImage> live_pages = page_images(rebuilt);
        // Gone before the fresh start, so that nothing the start sets process-wide reaches it.
        rebuilt->close();
        delete rebuilt;
        set_current_main_window(nullptr);

        // The file the Save wrote, read by a fresh start.
        std::unique_ptr<MainWindow> fresh(start_shown(read_settings()));
        QVERIFY(fresh);
        QCOMPARE(UI_SCALE_MODE(), to);
        TRY_VERIFY(fresh->health->result.is_finished_check());
        const QMap<QString, QString> started = text_fonts(fresh.get());
        QCOMPARE(live.size(), started.size());
        QStringList differences;
        for (auto it = started.begin(); it != started.end(); ++it) {
            if (live.value(it.key()) != it.value())
                differences
                    << QStringLiteral("%1: %2 rebuilt, %3 fresh").arg(it.key(), live.value(it.key()), it.value());
        }
        QVERIFY2(differences.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 differ, e.g. %3")
                                .arg(differences.size())
                                .arg(started.size())
                                .arg(differences.value(0))));
        const QList<QImage> started_pages = page_images(fresh.get());
        QCOMPARE(live_pages.size(), started_pages.size());
        for (int i = 0; i < started_pages.size(); ++i)
            QVERIFY2(live_pages[i] == started_pages[i], qPrintable(QStringLiteral("page %1 differs").arg(i)));
    }

    void a_running_removal_holds_the_rebuild_back()
    {
        HeldPowerShell powershell;
        fakes.commands().on({"powershell"}, powershell.handler());
        QPointer<MainWindow> window = start_shown("{\"language\": \"eng\"}");
        QVERIFY(window);
        const QPointer<DebloatWindow> debloat = ready_to_strip(window);
        QVERIFY(debloat);
        // Watched from the press on: while PowerShell is held, the window never goes as long
        // without serving its events as a user would see as a freeze, neither while the
        // removal starts nor while the Save is refused, nor over the span after.
        EventLoopStallWatch watch;
        const auto stalled = [&watch] {
            return QStringLiteral("%1 ms without serving a timer").arg(watch.longest_ms());
        };
        debloat->strip->click();
        TRY_VERIFY(powershell.started());
        QVERIFY2(watch.longest_ms() < test_patience::FREEZE_MS, qPrintable(stalled()));
        QVERIFY(debloat->removal_running());
        const QByteArray before = read_settings();

        save_scale(window, QStringLiteral("large"));
        // The Save did not wait for the removal: had it, it could only have returned once
        // PowerShell answered.
        QVERIFY(!powershell.answered());
        QVERIFY(debloat && debloat->removal_running());
        // And the window goes on serving events while PowerShell works: held for a span that
        // holds a few freezes' worth, any blocking a user would notice begins inside it.
        QElapsedTimer held;
        held.start();
        QVERIFY(wait_until([&held] { return held.elapsed() >= HELD_SPAN_MS; }));
        QVERIFY2(watch.longest_ms() < test_patience::FREEZE_MS, qPrintable(stalled()));
        QVERIFY(watch.served() > 0);
        QVERIFY(window && debloat);
        QVERIFY(!powershell.answered());
        QVERIFY(debloat->removal_running());
        QCOMPARE(current_main_window(), window.data());
        QCOMPARE(window->settings_page->status->text(),
                 TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_scale_error")]);
        QCOMPARE(window->settings_page->status_kind, QStringLiteral("error"));
        QCOMPARE(read_settings(), before);
        QCOMPARE(window->preferences.text("ui_scale"), QStringLiteral("standard"));

        // The outcome shows where the removal was started.
        powershell.release();
        TRY_VERIFY(!debloat->removal_running());
        QCOMPARE(debloat->count->text(), TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_completed")]);

        // Once it has ended, the same Save rebuilds the window.
        save_scale(window, QStringLiteral("large"));
        QVERIFY(current_main_window() != window.data());
        TRY_VERIFY(window.isNull());
        fakes.commands().on({"powershell"}, FakeCommandRunner::Handler());
    }

    // A close while a removal runs, by the close button or a termination signal, waits for the
    // removal on screen and ends the program once it has reported. One action of the user can
    // arrive as several requests (a double click, a terminal's hang-up passed on by its shell,
    // a logout's SIGTERM with SIGHUP): those within a second of the held one are that same
    // request. A request a second or more later ends PowerShell and closes at once.
    void a_close_during_a_removal_waits_for_it_data()
    {
        // Each request is "button", "double click", "SIGTERM", "SIGINT" or "SIGHUP", with "+S"
        // when it comes S seconds after the close began to wait; "wall clock back" and "wall
        // clock ahead" step the wall clock by an hour there, as a time sync may, and ask nothing.
        QTest::addColumn<QStringList>("first");  // one action: the held request and its repeats
        QTest::addColumn<QString>("then");  // a later request, or "removal ends"
        QTest::addColumn<QStringList>("lines");  // what the program says on its standard error

        const QString received = QStringLiteral("ZARUZA: %1 received, closing the window");
        const QString waits = QStringLiteral(
            "ZARUZA: the window closes once the Debloat removal has ended; another signal ends the removal now");
        const QString closed = QStringLiteral("ZARUZA: the window is closed");
        QTest::newRow("button, then the removal ends") << QStringList{"button"} << "removal ends" << QStringList{};
        QTest::newRow("button, then again") << QStringList{"button"} << "button+1" << QStringList{};
        QTest::newRow("button, then SIGTERM")
            << QStringList{"button"} << "SIGTERM+1" << QStringList{received.arg("SIGTERM"), closed};
        QTest::newRow("SIGTERM, then the removal ends")
            << QStringList{"SIGTERM"} << "removal ends" << QStringList{received.arg("SIGTERM"), waits, closed};
        QTest::newRow("SIGTERM, then SIGINT")
            << QStringList{"SIGTERM"} << "SIGINT+1"
            << QStringList{received.arg("SIGTERM"), waits, received.arg("SIGINT"), closed};
        QTest::newRow("SIGHUP, then the button")
            << QStringList{"SIGHUP"} << "button+1" << QStringList{received.arg("SIGHUP"), waits, closed};
        QTest::newRow("a double click, then the removal ends")
            << QStringList{"double click"} << "removal ends" << QStringList{};
        QTest::newRow("a double click, then the button")
            << QStringList{"double click"} << "button+1.5" << QStringList{};
        QTest::newRow("SIGTERM with SIGHUP, then the removal ends")
            << QStringList{"SIGTERM", "SIGHUP"} << "removal ends"
            << QStringList{received.arg("SIGTERM"), waits, received.arg("SIGHUP"), waits, closed};
        QTest::newRow("SIGHUP twice, read apart, then SIGTERM")
            << QStringList{"SIGHUP", "SIGHUP+0.5"} << "SIGTERM+3"
            << QStringList{received.arg("SIGHUP"),  waits, received.arg("SIGHUP"), waits,
                           received.arg("SIGTERM"), closed};
        QTest::newRow("button, SIGTERM within the second, then the removal ends")
            << QStringList{"button", "SIGTERM+0.9"} << "removal ends"
            << QStringList{received.arg("SIGTERM"), waits, closed};
        QTest::newRow("SIGINT with the button, then SIGINT")
            << QStringList{"SIGINT", "button"} << "SIGINT+1"
            << QStringList{received.arg("SIGINT"), waits, received.arg("SIGINT"), closed};
        // Ctrl+C pressed twice in a terminal.
        QTest::newRow("SIGINT twice within the second, then the removal ends")
            << QStringList{"SIGINT", "SIGINT+0.5"} << "removal ends"
            << QStringList{received.arg("SIGINT"), waits, received.arg("SIGINT"), waits, closed};
        // The second counts from the request that was held, not from a repeat.
        QTest::newRow("button, again within the second, then after it")
            << QStringList{"button", "button+0.9"} << "button+1.5" << QStringList{};
        // And on the monotonic clock: a step of the wall clock changes neither answer.
        QTest::newRow("SIGTERM, the wall clock back, then SIGINT")
            << QStringList{"SIGTERM", "wall clock back+0.5"} << "SIGINT+1"
            << QStringList{received.arg("SIGTERM"), waits, received.arg("SIGINT"), closed};
        QTest::newRow("button, the wall clock ahead, the button within the second, then the removal ends")
            << QStringList{"button", "wall clock ahead+0.2", "button+0.5"} << "removal ends" << QStringList{};
    }

    void a_close_during_a_removal_waits_for_it()
    {
        QFETCH(QStringList, first);
        QFETCH(QString, then);
        QFETCH(QStringList, lines);

        HeldPowerShell powershell;
        fakes.commands().on({"powershell"}, powershell.handler());
        QPointer<MainWindow> window = start_shown("{\"language\": \"eng\"}");
        QVERIFY(window);
        const QPointer<DebloatWindow> debloat = ready_to_strip(window);
        QVERIFY(debloat);
        debloat->strip->click();
        TRY_VERIFY(powershell.started());

        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> said(std::tmpfile(), &std::fclose);
        QVERIFY(said);
        bool program_ended = false;
        SignalCloser closer(said.get(), [&program_ended] { program_ended = true; });
        const std::map<QString, int> signal_numbers{{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
        QSignalSpy clicks(window->controls->close_btn, &QAbstractButton::clicked);
        // Seconds since the close began to wait, on the platform's clock.
        double now = 0.0;
        const auto request_close = [&](const QString& request) {
            const QString how = request.section(u'+', 0, 0);
            const double at = request.contains(u'+') ? request.section(u'+', 1).toDouble() : now;
            fakes.clock().advance(at - now);
            now = at;
            if (how.startsWith(u"wall clock"))
                fakes.clock().setWallClock(fakes.clock().wallClock() + (how.endsWith(u"back") ? -3600 : 3600));
            else if (how == u"button")
                window->controls->close_btn->click();
            else if (how == u"double click")  // as the window system hands one over
                QTest::mouseDClick(
                    window->windowHandle(), Qt::LeftButton, {},
                    window->controls->close_btn->mapTo(window.data(), window->controls->close_btn->rect().center()));
            else
                closer.close_for_signal(signal_numbers.at(how));
        };
        const TextTable& eng = TEXTS().at(QStringLiteral("eng"));

        // Held back: nothing of the shutdown has run, and the Debloat window says why, also
        // after a switch of language.
        debloat->hide();
        for (const QString& request : first)
            request_close(request);
        if (first.contains(QStringLiteral("double click")))
            QCOMPARE(clicks.size(), 2);  // the one action asked twice
        QVERIFY(window->isVisible());
        QVERIFY(!window->system_health_monitor->is_stopped());
        QVERIFY(debloat->isVisible());
        QCOMPARE(debloat->count->text(), eng[QStringLiteral("debloat_close_waits")]);
        window->set_lang(QStringLiteral("ita"));
        QCOMPARE(debloat->count->text(), TEXTS().at(QStringLiteral("ita"))[QStringLiteral("debloat_close_waits")]);
        window->set_lang(QStringLiteral("eng"));
        QVERIFY(!powershell.answered());
        QVERIFY(debloat->removal_running());

        if (then == u"removal ends") {
            // The outcome is shown, without a freeze, and the close finishes by itself.
            EventLoopStallWatch watch;
            powershell.release();
            TRY_COMPARE(debloat->count->text(), eng[QStringLiteral("debloat_completed")]);
            QVERIFY2(watch.longest_ms() < test_patience::FREEZE_MS,
                     qPrintable(QStringLiteral("%1 ms without serving a timer").arg(watch.longest_ms())));
            TRY_VERIFY(!window->isVisible());
            QVERIFY(!powershell.ended());
            QCOMPARE(debloat->count->text(), eng[QStringLiteral("debloat_completed")]);
            QVERIFY(debloat->_selected_keys.isEmpty());
        } else {
            // The later request ends PowerShell and closes at once. The removal reports
            // nothing: it is not taken as completed and nothing is unticked.
            request_close(then);
            QVERIFY(!window->isVisible());
            TRY_VERIFY(powershell.ended());
            TRY_COMPARE(platform::testing::threadsNamed("ZARUZA-Debloat"), 0);
            QVERIFY(timers_due_within(0));
            QCOMPARE(debloat->count->text(), fill(eng[QStringLiteral("selected_apps")], {{"count", "6"}}));
            QCOMPARE(int(debloat->_selected_keys.size()), 6);
        }
        QVERIFY(!debloat->isVisible());
        QVERIFY(window->system_health_monitor->is_stopped());  // the shutdown steps ran
        QCOMPARE(program_ended, !lines.isEmpty());

        std::rewind(said.get());
        QStringList told;
        char line[512];
        while (std::fgets(line, sizeof line, said.get()))
            told << QString::fromUtf8(line).chopped(1);
        QCOMPARE(told, lines);
    }

    // A signal read while the window runs its shutdown steps (a step that serves events) is
    // the same request once more: it says nothing, and the program ends once, after the steps.
    void a_signal_during_the_shutdown_steps_changes_nothing()
    {
        QPointer<MainWindow> window = start_shown("{\"language\": \"eng\"}");
        QVERIFY(window);
        window->open_process_window();
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> said(std::tmpfile(), &std::fclose);
        QVERIFY(said);
        int ends = 0;
        SignalCloser closer(said.get(), [&ends] { ++ends; });
        // Sent as the process window closes, one of the steps; the ends counted at each send
        // show it came inside the shutdown, before the window was closed.
        QList<int> ends_at_second_signal;
        CloseWatcher step([&] {
            ends_at_second_signal << ends;
            closer.close_for_signal(SIGINT);
        });
        window->process_window->installEventFilter(&step);
        closer.close_for_signal(SIGTERM);
        QCOMPARE(ends_at_second_signal, QList<int>{0});
        QVERIFY(!window->isVisible());
        QCOMPARE(ends, 1);
        std::rewind(said.get());
        QStringList told;
        char line[512];
        while (std::fgets(line, sizeof line, said.get()))
            told << QString::fromUtf8(line).chopped(1);
        QCOMPARE(told, (QStringList{"ZARUZA: SIGTERM received, closing the window", "ZARUZA: the window is closed"}));
    }

    // A removal that reports with no close waiting leaves the program as it was: the window
    // stays open with its monitors running, and the outcome is shown without a freeze, in the
    // Debloat window or at its next opening.
    void a_removal_that_ends_leaves_the_program_open_data()
    {
        QTest::addColumn<HeldPowerShell::Answer>("answer");
        QTest::addColumn<bool>("debloat_shown");
        QTest::addColumn<QString>("outcome");
        const QString failed = fill(TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_failed")],
                                    {{"error", "Get-AppxPackage : The service cannot be started."}});
        const QString broke = fill(TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_failed")],
                                   {{"error", "the run broke down"}});
        const QString completed = TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_completed")];
        QTest::newRow("completed") << HeldPowerShell::Answer::Completes << true << completed;
        QTest::newRow("failed") << HeldPowerShell::Answer::Fails << true << failed;
        QTest::newRow("the run broke down") << HeldPowerShell::Answer::Throws << true << broke;
        QTest::newRow("completed, Debloat window closed") << HeldPowerShell::Answer::Completes << false << completed;
    }

    void a_removal_that_ends_leaves_the_program_open()
    {
        QFETCH(HeldPowerShell::Answer, answer);
        QFETCH(bool, debloat_shown);
        QFETCH(QString, outcome);

        HeldPowerShell powershell(answer);
        fakes.commands().on({"powershell"}, powershell.handler());
        QPointer<MainWindow> window = start_shown("{\"language\": \"eng\"}");
        QVERIFY(window);
        QSignalSpy closed(window.data(), &MainWindow::closed);
        const QPointer<DebloatWindow> debloat = ready_to_strip(window);
        QVERIFY(debloat);
        QSignalSpy reported(debloat.data(), &DebloatWindow::removal_ended);
        debloat->strip->click();
        TRY_VERIFY(powershell.started());
        if (!debloat_shown)
            debloat->close();

        EventLoopStallWatch watch;
        powershell.release();
        TRY_COMPARE(reported.size(), 1);
        QVERIFY2(watch.longest_ms() < test_patience::FREEZE_MS,
                 qPrintable(QStringLiteral("%1 ms without serving a timer").arg(watch.longest_ms())));
        QVERIFY(timers_due_within(0));  // what the report deferred has run
        QVERIFY(window->isVisible());
        QCOMPARE(closed.size(), 0);
        QVERIFY(!window->close_waits_for_removal());
        QVERIFY(!window->system_health_monitor->is_stopped());
        QVERIFY(!window->system_overview_monitor->is_stopped());
        QCOMPARE(debloat->isVisible(), debloat_shown);
        if (!debloat_shown)
            window->open_debloat_window();
        QCOMPARE(debloat->count->text(), outcome);

        // And a close afterwards is not held: no removal runs.
        QVERIFY(window->close());
        QCOMPARE(closed.size(), 1);
    }

    void shutdown_order_data()
    {
        QTest::addColumn<bool>("fail_gaming");
        QTest::addColumn<QStringList>("expected");

        const QStringList every{"process closes after the watches stopped",
                                "debloat closes",
                                "shutdown",
                                "restore_cpu_boost",
                                "restore_gpu_boost",
                                "restore_network_boost"};
        QTest::newRow("every step") << false << every;
        // The session file cannot be written or deleted: the undo still runs, the record is
        // kept as "restoring" for the next start, and the Boost restores follow.
        QTest::newRow("session file unwritable") << true << every;
    }

    void shutdown_order()
    {
        QFETCH(bool, fail_gaming);
        QFETCH(QStringList, expected);

        // A session left active whose power-plan change is to be undone at the close.
        QVERIFY(write_session(
            QByteArray("{\"version\": \"1.0\", \"state\": \"active\", \"target\": \"C:\\\\Games\\\\x.exe\","
                       " \"actions\": {\"cpu\": {\"applied\": true, \"message\": \"ok\", \"original\": \"")
            + QByteArray::fromStdString(kGamingPlan) + "\"}}}"));
        std::unique_ptr<MainWindow> window(make_window("{}"));
        QVERIFY(window);
        QVERIFY(window->gaming_page->is_active());
        if (fail_gaming) {
            QVERIFY(QFile::remove(session_file()));
            QVERIFY(QDir().mkpath(session_file() + QStringLiteral("/held")));
        }
        window->show();
        window->open_process_window();
        window->open_debloat_window();
        QStringList log;
        CloseWatcher process_watch([&] {
            const bool stopped = window->system_overview_monitor->is_stopped()
                && window->system_health_monitor->is_stopped() && !window->boost_page->_foreground_timer->isActive();
            log.append(stopped ? QStringLiteral("process closes after the watches stopped")
                               : QStringLiteral("process closes too early"));
        });
        CloseWatcher debloat_watch([&] { log.append(QStringLiteral("debloat closes")); });
        window->process_window->installEventFilter(&process_watch);
        window->debloat_window->installEventFilter(&debloat_watch);
        boost_for_real(window.get(), {"cpu", "gpu", "network"}, log);

        QVERIFY(window->close());
        note_gpu_restore();
        QCOMPARE(log, expected);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->process_window);  // the process window let go of itself
        QVERIFY(window->debloat_window && !window->debloat_window->isVisible());
        QCOMPARE(window->gaming_page->record.has_value(), fail_gaming);
        QCOMPARE(QFileInfo(session_file()).isDir(), fail_gaming);
        if (fail_gaming)
            QCOMPARE(window->gaming_page->record->value("state", Json()), Json("restoring"));

        // The sequence run again undoes nothing twice: a record left "restoring" waits for
        // the next start.
        log.clear();
        QCloseEvent again;
        QApplication::sendEvent(window.get(), &again);
        QVERIFY(again.isAccepted());
        note_gpu_restore();
        QCOMPARE(log, QStringList{});
        boost_log = nullptr;
    }

    void donation_link()
    {
        std::unique_ptr<MainWindow> window(make_window("{}"));
        QVERIFY(window);
        window->donate_btn->click();
        const auto opened = fakes.shell().openedUris();
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(QString::fromStdString(opened[0]), donation_url());
        QVERIFY(donation_url().startsWith(QStringLiteral("https://")));
        window->close();
    }

    void contact_dialog_is_released()
    {
        std::unique_ptr<MainWindow> window(make_window("{\"language\": \"eng\"}"));
        QVERIFY(window);
        QString shown;
        for (int click = 0; click < 2; ++click) {
            QTimer::singleShot(0, window.get(), [&] {
                const auto dialogs = window->findChildren<ContactDialog*>();
                if (dialogs.size() != 1)
                    return;
                ContactDialog* dialog = dialogs.first();
                QVERIFY(dialog->isModal() && dialog->isVisible());
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    shown += label->text() + QLatin1Char('\n');
                dialog->reject();
            });
            window->_open_contact();
        }
        QVERIFY(shown.contains(ContactDialog::ADDRESS()));
        QVERIFY(window->findChildren<ContactDialog*>().isEmpty());
        window->close();
    }
};

QTEST_MAIN(TestMainWindowLifecycle)
#include "test_main_window_lifecycle.moc"
