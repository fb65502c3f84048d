// The frameless main window's rounded shape and its dragging by the top strip.

#include "../tools/patience.h"
#include "app_test_support.h"

#include "app/main_window.h"
#include "platform/testing/fake_platform_builder.h"

#include <QFile>
#include <QMouseEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zaruza;

// Builds real main windows in a temporary program folder on fake platform facilities, then checks
// the mask that rounds their corners and the mouse handling that moves them. Drags are synthetic
// mouse events passed straight to the window, and the result is read from its position and from
// _drag_pos, which holds a value only between an accepted press and its release. initTestCase must
// come first, since the windows built later use the folder and platform it sets up.
class TestMainWindowFrame : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    platform::testing::FakePlatformBuilder fakes;
    // Declared after fakes, so it is destroyed before them: members go in reverse order.
    std::unique_ptr<platform::ScopedPlatform> scope;

    std::unique_ptr<MainWindow> make_window(const QByteArray& json) { return app_test::make_window(dir, json); }

    // Sends a mouse event at a point of the window; returns whether the window took it.
    static bool send(MainWindow& window, QEvent::Type type, QPointF local, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        // Worked out from the window's present position, so the same local point gives another
        // global one once a drag has moved the window.
        const QPointF global = QPointF(window.frameGeometry().topLeft()) + local;
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        // Qt constructs events accepted; cleared here, the flag reads true afterwards only if a
        // handler accepted the event.
        event.setAccepted(false);
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    void rounded_shape_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("radius");
        QTest::newRow("compact") << "compact" << 11;
        QTest::newRow("standard") << "standard" << 12;
        QTest::newRow("large") << "large" << 14;
    }

    void rounded_shape()
    {
        QFETCH(QString, mode);
        QFETCH(int, radius);
        auto window = make_window("{\"ui_scale\": \"" + mode.toUtf8() + "\"}");
        QVERIFY(window);
        window->show();
        const int w = window->width();
        const int h = window->height();
        TRY_VERIFY(!window->mask().isEmpty());
        const QRegion shape = window->mask();
        QVERIFY(shape.contains(QPoint(w / 2, 0)));
        QVERIFY(shape.contains(QPoint(0, h / 2)));
        // The centre of the corner's arc, which lies inside the shape at any of the three radii.
        QVERIFY(shape.contains(QPoint(radius, radius)));
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QVERIFY(!shape.contains(corner));
        // Catches a mask that drops only the corner pixels: at radius 11, (2, 1) is about 13.5
        // from the arc's centre (11, 11), so it is outside.
        QVERIFY(!shape.contains(QPoint(2, 1)) && !shape.contains(QPoint(w - 2, h - 3)));
        window->close();
    }

    void drag_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("armed");

        QTest::newRow("left in the band") << QPointF(250, 10) << int(Qt::LeftButton) << true;
        QTest::newRow("left on the band's edge") << QPointF(250, 30) << int(Qt::LeftButton) << true;
        // The band includes y = 30 but nothing beyond; a position cut to whole pixels would turn
        // 30.5 into 30 and arm the drag.
        QTest::newRow("half a pixel below") << QPointF(250, 30.5) << int(Qt::LeftButton) << false;
        QTest::newRow("below the band") << QPointF(250, 31) << int(Qt::LeftButton) << false;
        QTest::newRow("right button") << QPointF(250, 10) << int(Qt::RightButton) << false;
        QTest::newRow("middle button") << QPointF(250, 10) << int(Qt::MiddleButton) << false;
    }

    void drag()
    {
        QFETCH(QPointF, press);
        QFETCH(int, button);
        QFETCH(bool, armed);
        const auto pressed = Qt::MouseButton(button);

        auto window = make_window("{}");
        QVERIFY(window);
        window->show();
        window->move(100, 80);
        TRY_COMPARE(window->pos(), QPoint(100, 80));

        QCOMPARE(send(*window, QEvent::MouseButtonPress, press, pressed, pressed), armed);
        QCOMPARE(window->_drag_pos.has_value(), armed);
        // From (100, 80), a press at (250, 10) is global (350, 90) and this move is (390, 115);
        // the difference (40, 25) takes the window to (140, 105).
        send(*window, QEvent::MouseMove, press + QPointF(40, 25), Qt::NoButton, pressed);
        // The pressed point stays under the cursor.
        TRY_COMPARE(window->pos(), armed ? QPoint(140, 105) : QPoint(100, 80));
        send(*window, QEvent::MouseButtonRelease, press + QPointF(40, 25), pressed, Qt::NoButton);
        QVERIFY(!window->_drag_pos);
        const QPoint after = window->pos();
        // The button is still reported as held, so only the cleared _drag_pos keeps the window in
        // place.
        send(*window, QEvent::MouseMove, press + QPointF(90, 90), Qt::NoButton, pressed);
        QCOMPARE(window->pos(), after);
        window->close();
    }

    void maximised_window_stays()
    {
        auto window = make_window("{}");
        QVERIFY(window);
        window->showMaximized();
        TRY_VERIFY(window->isMaximized());
        // A maximised window fills its area with square corners, so the mask has to go.
        TRY_VERIFY(window->mask().isEmpty());
        const QPoint before = window->pos();
        // The press is taken and arms the drag even when maximised; it is the move that must have
        // no effect.
        QVERIFY(send(*window, QEvent::MouseButtonPress, QPointF(200, 10), Qt::LeftButton, Qt::LeftButton));
        QVERIFY(window->_drag_pos);
        send(*window, QEvent::MouseMove, QPointF(260, 70), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window->pos(), before);
        send(*window, QEvent::MouseButtonRelease, QPointF(260, 70), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!window->_drag_pos);
        window->close();
    }
};

QTEST_MAIN(TestMainWindowFrame)
#include "test_main_window_frame.moc"
