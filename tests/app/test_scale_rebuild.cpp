// A Save with a new UI scale rebuilds the main window: the rebuilt window must look exactly as
// one started at that scale, and a removal still running in the Debloat window must neither
// freeze the program nor lose its outcome.

#include "../debloat/debloat_test_support.h"
#include "app_test_support.h"

#include "app/health_card.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "debloat/debloat_window.h"
#include "pages/settings_page.h"
#include "platform/testing/fake_platform_builder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace zaruza;
using platform::testing::FakeCommandRunner;
using platform::testing::FakePlatformBuilder;

namespace {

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

// A stand-in PowerShell that answers only once it is let go (or after a safety time-out, so
// that a test that fails never hangs).
class HeldPowerShell {
public:
    FakeCommandRunner::Handler handler()
    {
        return [this](const platform::CommandSpec&) {
            std::unique_lock lock(m_mutex);
            m_started = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(3), [this] { return m_released; });
            return platform::Result<platform::CommandRun>(FakeCommandRunner::output(""));
        };
    }
    bool started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_released = false;
};

// The longest time, over `span_ms`, that the event loop went without serving a 5 ms timer.
qint64 longest_event_gap(int span_ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    probe.start();
    while (clock.elapsed() < span_ms)
        QTest::qWait(5);
    return std::max(longest, clock.elapsed() - last);
}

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

class TestScaleRebuild : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakePlatformBuilder fakes;
    std::unique_ptr<platform::ScopedPlatform> scope;

    // A window started on the given settings, shown and made the application's window, with
    // the start-up work deferred to the event loop done.
    MainWindow* start_shown(const QByteArray& json)
    {
        MainWindow* window = app_test::make_window(dir, json).release();
        if (!window)
            return nullptr;
        set_current_main_window(window);
        window->show();
        QTest::qWait(0);
        return window;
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
        // A main window takes its tool windows, top-level widgets too, with it.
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
        QFile::remove(app_test::settings_file(dir));
    }

    void rebuilt_like_a_fresh_start_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("language");

        for (const char* language : {"rus", "ara"}) {
            QTest::addRow("standard to compact, %s", language) << "standard"
                                                               << "compact" << language;
            QTest::addRow("compact to standard, %s", language) << "compact"
                                                               << "standard" << language;
            QTest::addRow("standard to large, %s", language) << "standard"
                                                             << "large" << language;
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
        QTRY_VERIFY(old.isNull());
        QTRY_VERIFY(rebuilt->health->result.is_finished_check());
        const QMap<QString, QString> live = text_fonts(rebuilt);
        const QList<QImage> live_pages = page_images(rebuilt);
        // Gone before the fresh start, so that nothing the start sets process-wide reaches it.
        rebuilt->close();
        delete rebuilt;
        set_current_main_window(nullptr);

        // The file the Save wrote, read by a fresh start.
        MainWindow* fresh = start_shown(app_test::read_settings(dir));
        QVERIFY(fresh);
        QCOMPARE(UI_SCALE_MODE(), to);
        QTRY_VERIFY(fresh->health->result.is_finished_check());
        const QMap<QString, QString> started = text_fonts(fresh);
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
        const QList<QImage> started_pages = page_images(fresh);
        for (int i = 0; i < started_pages.size(); ++i) {
            QVERIFY2(live_pages[i] == started_pages[i], qPrintable(QStringLiteral("page %1").arg(i)));
        }
    }

    void a_running_removal_holds_the_rebuild_back()
    {
        HeldPowerShell powershell;
        fakes.commands().on({"powershell"}, powershell.handler());
        QPointer<MainWindow> window = start_shown("{\"language\": \"eng\"}");
        QVERIFY(window);
        window->open_debloat_window();
        QPointer<DebloatWindow> debloat = window->debloat_window.data();
        QVERIFY(debloat);
        for (const auto& [key, button] : debloat->preset_buttons) {
            if (key == u"minimal")
                button->click();
        }
        debloat_test::answer_confirmation(debloat, [](QDialog* dialog) { dialog->accept(); });
        debloat->strip->click();
        QTRY_VERIFY(powershell.started());
        QVERIFY(debloat->removal_running());
        const QByteArray before = app_test::read_settings(dir);

        save_scale(window, QStringLiteral("large"));
        // The window goes on serving events while PowerShell works.
        const qint64 gap = longest_event_gap(300);
        QVERIFY2(gap < 100, qPrintable(QStringLiteral("%1 ms without events").arg(gap)));
        QVERIFY(window && debloat);
        QCOMPARE(current_main_window(), window.data());
        QCOMPARE(window->settings_page->status->text(),
                 TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_scale_error")]);
        QCOMPARE(window->settings_page->status_kind, QStringLiteral("error"));
        QCOMPARE(app_test::read_settings(dir), before);
        QCOMPARE(window->preferences.text("ui_scale"), QStringLiteral("standard"));

        // The outcome shows where the removal was started.
        powershell.release();
        QTRY_VERIFY(!debloat->removal_running());
        QCOMPARE(debloat->count->text(), TEXTS().at(QStringLiteral("eng"))[QStringLiteral("debloat_completed")]);

        // Once it has ended, the same Save rebuilds the window.
        save_scale(window, QStringLiteral("large"));
        QVERIFY(current_main_window() != window.data());
        QTRY_VERIFY(window.isNull());
        fakes.commands().on({"powershell"}, FakeCommandRunner::Handler());
    }
};

QTEST_MAIN(TestScaleRebuild)
#include "test_scale_rebuild.moc"
