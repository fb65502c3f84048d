/*
 * Checks the icon label and the sidebar row built around it: recolouring, press handling, the
 * breathing effect on hover, and the fonts and icon sizes. Presses, enters and leaves are sent
 * straight to the row as events, so the tests don't depend on where the real pointer is. Icons are
 * judged by the colour of their middle pixel. Scale mode and language are shared by the whole
 * process and are reset after each test.
 */
#include "../tools/patience.h"
#include "kit_asset_fixture.h"

#include "core/fonts.h"
#include "core/icons.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "widgets/icon_label.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/widget_fonts.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QtTest>

using namespace zaruza;

namespace {

// One breath of a hovered row: from full opacity down to 0.72 and back.
constexpr int BREATH_MS = 1050;

// Counts the presses that reach it after its child left them unaccepted.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Accepting ends the journey of the event, so one press is counted once and goes no
        // further up.
        event->accept();
    }
};

void send_press(QWidget* target, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), target->mapToGlobal(QPointF(20, 10)), button, button,
                      Qt::NoModifier);
    // QApplication passes a mouse press that the target leaves unaccepted on to its parent, which
    // is what PressCounter relies on.
    QApplication::sendEvent(target, &press);
}

void send_enter(QWidget* target)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(target, &enter);
}

void send_leave(QWidget* target)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(target, &leave);
}

}  // namespace

class TestNavRow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { assets = std::make_unique<kit_fixture::Assets>(); }
    void cleanup()
    {
        // selected_font() changes both settings, and the rows made by later tests would otherwise
        // pick up its font and scale.
        set_ui_scale_mode(QStringLiteral("standard"));
        apply_language_direction(QStringLiteral("ita"));
    }

    void icon_label_defaults_and_recolour()
    {
        IconLabel label(icon_path(QStringLiteral("home.svg")));
        QCOMPARE(label.size(), QSize(24, 24));
        QCOMPARE(label.icon_size, 24);
        QCOMPARE(label.pixmap().size(), QSize(24, 24));
        // Black is the colour used when none is given to the constructor.
        QCOMPARE(kit_fixture::centre_name(label.pixmap()), QStringLiteral("#000000"));

        label.setColor(QStringLiteral("#425A7C"));
        QCOMPARE(label.size(), QSize(24, 24));
        QCOMPARE(label.pixmap().size(), QSize(24, 24));
        QCOMPARE(kit_fixture::centre_name(label.pixmap()), QStringLiteral("#425A7C"));
    }

    void icon_label_missing_file_keeps_previous_picture()
    {
        const QString file = assets->path() + QStringLiteral("/assets/icons/health.svg");
        QVERIFY(kit_fixture::write(file, kit_fixture::rect_svg(10, 10)));
        IconLabel label(file, 20, QStringLiteral("#00C979"));
        // This first colour has to be drawn while the file still exists; it is the picture that
        // must remain once the file is gone.
        QCOMPARE(kit_fixture::centre_name(label.pixmap()), QStringLiteral("#00C979"));

        QVERIFY(QFile::remove(file));
        label.setColor(QStringLiteral("#FF0000"));  // not rendered before, and now unreadable
        QCOMPARE(kit_fixture::centre_name(label.pixmap()), QStringLiteral("#00C979"));

        // With no earlier picture to keep, the label still takes its size but its pixmap stays
        // null.
        IconLabel missing(assets->path() + QStringLiteral("/assets/icons/none.svg"), 16);
        QCOMPARE(missing.size(), QSize(16, 16));
        QVERIFY(missing.pixmap().isNull());
    }

    void row_fixed_settings()
    {
        SidebarNavRow row(QStringLiteral("home"), {});
        QCOMPARE(row.objectName(), QStringLiteral("navButton"));
        QCOMPARE(row.textLabel()->objectName(), QStringLiteral("navText"));
        QCOMPARE(row.minimumHeight(), 38);
        QCOMPARE(row.maximumHeight(), 38);
        QCOMPARE(row.hoverEffect()->opacity(), 1.0);
        QCOMPARE(row.graphicsEffect(), row.hoverEffect());
        QCOMPARE(row.breathing()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(row.breathing()->duration(), BREATH_MS);
        // In Qt a loop count of -1 means the animation repeats until it is stopped, here by the
        // leave event.
        QCOMPARE(row.breathing()->loopCount(), -1);
        QCOMPARE(row.breathing()->keyValueAt(0.5).toDouble(), 0.72);
    }

    void press_calls_back_on_left_button_only_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("calls");
        QTest::newRow("left") << Qt::LeftButton << 1;
        QTest::newRow("right") << Qt::RightButton << 0;
        QTest::newRow("middle") << Qt::MiddleButton << 0;
    }

    void press_calls_back_on_left_button_only()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, calls);

        PressCounter parent;
        QStringList keys;
        // The parent owns the row and deletes it when the test ends, hence the plain new.
        auto* row = new SidebarNavRow(
            QStringLiteral("cleaner"), [&](const QString& key) { keys << key; }, &parent);

        send_press(row, button);
        QCOMPARE(keys.size(), calls);
        if (calls)
            QCOMPARE(keys.first(), QStringLiteral("cleaner"));
        // The press is left for the ancestors in every case.
        QCOMPARE(parent.presses, 1);
    }

    void press_without_callback_does_nothing()
    {
        PressCounter parent;
        // An empty callback is allowed: the press must not try to call it and still reaches the
        // parent.
        auto* row = new SidebarNavRow(QStringLiteral("home"), {}, &parent);
        send_press(row, Qt::LeftButton);
        QCOMPARE(parent.presses, 1);
    }

    void breathing_runs_while_hovered_and_resets_on_leave()
    {
        SidebarNavRow row(QStringLiteral("boost"), {});
        row.resize(200, 38);
        row.show();

        // The second round shows that a leave resets the row fully, so that the next enter can
        // start breathing again.
        for (int round = 0; round < 2; ++round) {
            QElapsedTimer since_enter;
            // Started before the enter, so the time measured includes the whole wait. The limit
            // below is 1050 / 2 = 525 ms plus the margin.
            since_enter.start();
            send_enter(&row);
            QCOMPARE(row.breathing()->state(), QAbstractAnimation::Running);
            // Any value clearly between 1.0 and 0.72 proves dimming; waiting for 0.72 itself could
            // miss the frame that reaches it.
            TRY_VERIFY(row.hoverEffect()->opacity() < 0.95);
            // It dims within its first half-breath, down to 0.72, and a margin; not at a later time.
            QVERIFY2(since_enter.elapsed() < BREATH_MS / 2 + test_patience::MARGIN_MS,
                     qPrintable(QStringLiteral("dimmed %1 ms after the enter").arg(since_enter.elapsed())));

            // A second enter while breathing does not restart the cycle.
            const int elapsed = row.breathing()->currentTime();
            send_enter(&row);
            // A restart would set the time back to 0. currentTime() keeps counting across loops,
            // so the end of a breath does not lower it.
            QVERIFY(row.breathing()->currentTime() >= elapsed);

            send_leave(&row);
            QCOMPARE(row.breathing()->state(), QAbstractAnimation::Stopped);
            // Stopping an animation leaves its last value in place, so the row has to restore full
            // opacity itself.
            QCOMPARE(row.hoverEffect()->opacity(), 1.0);
        }
    }

    void selected_font_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("weight");
        // Only the Cairo font follows the scale mode: 9.0 x 1.15 = 10.35 and 9.0 x 0.9 = 8.1.
        // Segoe UI stays at 9.0 in the large and compact rows alike.
        QTest::newRow("arabic large selected") << "ara"
                                               << "large" << true << "Cairo" << 10.35 << int(QFont::Bold);
        QTest::newRow("arabic compact") << "ara"
                                        << "compact" << false << "Cairo" << 8.1 << int(QFont::Normal);
        QTest::newRow("arabic standard") << "ara"
                                         << "standard" << true << "Cairo" << 9.0 << int(QFont::Bold);
        QTest::newRow("english large selected") << "eng"
                                                << "large" << true << "Segoe UI" << 9.0 << int(QFont::Bold);
        QTest::newRow("italian compact") << "ita"
                                         << "compact" << false << "Segoe UI" << 9.0 << int(QFont::Normal);
    }

    void selected_font()
    {
        QFETCH(QString, lang);
        QFETCH(QString, scale);
        QFETCH(bool, selected);
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(int, weight);

        set_ui_scale_mode(scale);
        // Language and scale are set before the row exists, so it is built and styled under the
        // settings being tested.
        apply_language_direction(lang);
        SidebarNavRow row(QStringLiteral("home"), {});
        // Goes through the opposite state first, so the checked call is a real change in both
        // directions and a bold weight left behind would show.
        row.setSelected(!selected);
        row.setSelected(selected);
        const QFont font = row.textLabel()->font();
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(int(font.weight()), weight);
    }

    void icon_sizes()
    {
        SidebarNavRow row(QStringLiteral("home"), {});
        row.setIconSize(QSize(24, 24));  // before any icon: only the label
        QCOMPARE(row.iconLabel()->size(), QSize(24, 24));
        QVERIFY(row.iconLabel()->pixmap().isNull());

        row.setIcon(svg_icon(icon_path(QStringLiteral("home.svg")), QStringLiteral("#425A7C")));
        // setIcon() draws at 21 x 21 although the label was set to 24 x 24 before, and it leaves
        // the label's size alone.
        QCOMPARE(row.iconLabel()->pixmap().size(), QSize(21, 21));
        QCOMPARE(row.iconLabel()->size(), QSize(24, 24));

        // Once there is an icon, a new size applies to both the label and the picture, which is
        // drawn again from the stored icon and so keeps its colour.
        row.setIconSize(QSize(18, 18));
        QCOMPARE(row.iconLabel()->size(), QSize(18, 18));
        QCOMPARE(row.iconLabel()->pixmap().size(), QSize(18, 18));
        QCOMPARE(kit_fixture::centre_name(row.iconLabel()->pixmap()), QStringLiteral("#425A7C"));
    }

private:
    // Created in initTestCase() and held for the whole run, since the tests read icons from it and
    // one of them writes and removes a file under its path.
    std::unique_ptr<kit_fixture::Assets> assets;
};

QTEST_MAIN(TestNavRow)
#include "test_nav_row.moc"
