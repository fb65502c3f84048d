// A Save with a new UI scale rebuilds the main window: the rebuilt window must look exactly as
// one started at that scale.

#include "app_test_support.h"

#include "app/health_card.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "pages/settings_page.h"
#include "platform/testing/fake_platform_builder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zaruza;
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
};

QTEST_MAIN(TestScaleRebuild)
#include "test_scale_rebuild.moc"
