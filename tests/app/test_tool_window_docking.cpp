// The rule that docks a tool window beside the main window, and the main window's opening and
// re-docking of its two tool windows.

#include "../tools/patience.h"
#include "app_test_support.h"

#include "app/main_window.h"
#include "core/docking.h"
#include "debloat/debloat_window.h"
#include "platform/testing/fake_platform_builder.h"
#include "processes/process_manager_window.h"
#include "widgets/sidebar_nav_row.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace zaruza;

// Lets a QVariant carry the optional rectangle, so that it can be a test-data column and be
// fetched again in rule(). The macro has to stand at global scope, ahead of its first use.
Q_DECLARE_METATYPE(std::optional<QRect>)

class TestToolWindowDocking : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared before scope, so it is destroyed after it and outlives the platform built from it.
    platform::testing::FakePlatformBuilder fakes;
    // Filled in initTestCase() and held until the test object goes, so every window in these tests
    // is made and closed with the fake platform in place.
    std::unique_ptr<platform::ScopedPlatform> scope;

    std::unique_ptr<MainWindow> make_window(const QByteArray& json) { return app_test::make_window(dir, json); }

    // Applies the docking rule to the live windows' geometry. rule() checks the arithmetic against
    // fixed numbers, so opening() has only to check that the main window feeds the rule its frame,
    // its screen's free area and the tool's current width.
    static QPoint expected_dock(const QWidget& tool, const MainWindow& owner)
    {
        return dock_position(owner.frameGeometry(), owner.screen()->availableGeometry(), tool.width());
    }

private slots:
    void initTestCase()
    {
        // Proves that the screen configuration written in main() took effect; on a smaller screen
        // the sizes and positions below would not hold.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080));
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    void rule_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<std::optional<QRect>>("area");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("position");

        // x is the owner's last pixel column (left + width - 1) plus 8.
        const QRect screen(0, 0, 1920, 1040);
        QTest::newRow("room on the right")
            << QRect(100, 50, 488, 761) << std::optional(screen) << 920 << QPoint(595, 50);
        // With the next row this pins the limit. x is 0 + 487 + 8 = 495 and 495 + 920 = 1415,
        // which may equal the area's last column, 1415, but not pass it.
        QTest::newRow("one column to spare")
            << QRect(0, 0, 488, 761) << std::optional(QRect(0, 0, 1416, 900)) << 920 << QPoint(495, 0);
        // The tool would end exactly on column 1414, the area's last, and that already counts as
        // no room. The left side would start at 0 - 8 - 920 = -928, so x is held at the area's
        // edge, 0.
        QTest::newRow("last column on the area's last column")
            << QRect(0, 0, 488, 761) << std::optional(QRect(0, 0, 1415, 900)) << 920 << QPoint(0, 0);
        QTest::newRow("one pixel too wide")
            << QRect(600, 0, 488, 761) << std::optional(QRect(0, 0, 2015, 900)) << 920 << QPoint(0, 0);
        // The right side would need 1695 + 920 = 2615 columns, so the tool ends 8 pixels before
        // the owner: 1200 - 8 - 920 = 272.
        QTest::newRow("goes to the left")
            << QRect(1200, 100, 488, 761) << std::optional(screen) << 920 << QPoint(272, 100);
        // 2400 - 8 - 1058 = 1334 would lie on the neighbouring screen; the limit is the area's own
        // left edge, 1920, not 0.
        QTest::newRow("never left of the area")
            << QRect(2400, 30, 488, 761) << std::optional(QRect(1920, 0, 1920, 1080)) << 1058 << QPoint(1920, 30);
        QTest::newRow("left on a second screen")
            << QRect(3000, 30, 488, 761) << std::optional(QRect(1920, 0, 1920, 1080)) << 920 << QPoint(2072, 30);
        // y follows the owner's top but not above the area: -40 becomes 24.
        QTest::newRow("owner above the area")
            << QRect(100, -40, 488, 761) << std::optional(QRect(0, 24, 1920, 1016)) << 760 << QPoint(595, 24);
        // Without an area nothing is limited: x stays 1500 + 487 + 8 = 1995 and y keeps its -5.
        QTest::newRow("no screen known") << QRect(1500, -5, 488, 761) << std::optional<QRect>() << 920
                                         << QPoint(1995, -5);
    }

    void rule()
    {
        QFETCH(QRect, owner);
        QFETCH(std::optional<QRect>, area);
        QFETCH(int, width);
        QFETCH(QPoint, position);
        QCOMPARE(dock_position(owner, area, width), position);
    }

    void opening_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("process_size");
        QTest::addColumn<QSize>("debloat_size");

        // The compact sizes are 0.9 times the standard ones and the large sizes 1.15 times,
        // rounded: 761 gives 684.9, so 685, and 875.15, so 875.
        QTest::newRow("compact") << "compact" << QSize(828, 685) << QSize(684, 685);
        QTest::newRow("standard") << "standard" << QSize(920, 761) << QSize(760, 761);
        QTest::newRow("large") << "large" << QSize(1058, 875) << QSize(874, 875);
    }

    void opening()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, process_size);
        QFETCH(QSize, debloat_size);

        auto window =
            make_window("{\"ui_scale\": \"" + mode.toUtf8() + "\", \"theme\": \"dark\", \"language\": \"eng\"}");
        QVERIFY(window);
        window->show();
        window->move(30, 20);
        window->select_nav(QStringLiteral("process"));
        ProcessManagerWindow* process = window->process_window;
        QVERIFY(process && process->isVisible());
        QCOMPARE(process->size(), process_size);
        QCOMPARE(process->theme, QStringLiteral("dark"));
        QCOMPARE(window->stack->currentWidget(), window->page_for(QStringLiteral("process")));
        // Exactly one row may be selected, the fifth, so a selection left on another row fails
        // too.
        for (SidebarNavRow* row : window->nav_buttons)
            QCOMPARE(row->property("selected").toBool(), row == window->nav_buttons[4]);
        QCOMPARE(process->pos(), expected_dock(*process, *window));

        // A second opening keeps the window; placing it sizes it to its layout again, never
        // below its minimum.
        process->resize(process_size + QSize(10, 10));
        // Changed while the process window is open, so the check below shows that the kept window
        // takes the new theme.
        window->set_theme(QStringLiteral("signature"));
        window->open_process_window();
        QCOMPARE(window->process_window.data(), process);
        QCOMPARE(process->size(), process_size);
        QCOMPARE(process->theme, QStringLiteral("signature"));

        window->open_debloat_window();
        DebloatWindow* debloat = window->debloat_window;
        QVERIFY(debloat && debloat->isVisible());
        QCOMPARE(debloat->size(), debloat_size);

        // A move of the main window re-docks both.
        window->move(60, 40);
        // The main window's position is awaited first, because expected_dock() reads its frame and
        // the tools follow it through events.
        TRY_COMPARE(window->pos(), QPoint(60, 40));
        TRY_COMPARE(debloat->pos(), expected_dock(*debloat, *window));
        TRY_COMPARE(process->pos(), expected_dock(*process, *window));

        // A closed process window is replaced by a new one; the debloat window is kept.
        process->close();
        // The main window's pointer must be empty as soon as close() returns. From here on process
        // serves only as an address to compare with.
        QVERIFY(!window->process_window);
        debloat->close();
        QVERIFY(!debloat->isVisible());
        // Set while the debloat window is hidden; reopening must show the kept window in the new
        // language.
        window->set_lang(QStringLiteral("ita"));
        window->open_debloat_window();
        QCOMPARE(window->debloat_window.data(), debloat);
        QCOMPARE(debloat->lang, QStringLiteral("ita"));
        window->open_process_window();
        QVERIFY(window->process_window && window->process_window.data() != process);
        QCOMPARE(window->process_window->size(), process_size);
        window->close();
    }
};

// The windows are sized on a desktop-sized screen: the offscreen platform's own screen is
// 800 x 600, and adjustSize() never makes a window wider than two thirds of its screen, which
// would hide a layout that asks for more than the window's size.
int main(int argc, char** argv)
{
    // Lives until main() returns, so the configuration file outlasts the application that is
    // pointed at it.
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!config_dir.isValid() || !file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                      R"( "logicalDpi": 96}]})")
            < 0)
        return 1;
    // Puts the text on disk before the platform plugin reads it.
    file.close();
    // Must come before the QApplication, whose constructor picks and loads the platform plugin.
    // This is why the test has its own main() in place of QTEST_MAIN.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    // Declared after app, so the test object and the platform scope it holds are destroyed while
    // the application still exists.
    TestToolWindowDocking test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_tool_window_docking.moc"
