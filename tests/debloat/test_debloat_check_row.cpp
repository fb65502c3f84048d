// The debloat window's check row: which presses toggle it, how often it signals, and what it
// leaves to its parent.

#include "../tools/patience.h"

#include "debloat/debloat_check_row.h"
#include "widgets/themed_check_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace zaruza;

namespace {

// Counts the presses that reach it, i.e. those the row did not accept.
class Parent : public QWidget {
public:
    // Zero unless a press travels past the row, so the expected values in the to_parent column are
    // exact counts.
    int presses = 0;

protected:
    // Qt hands a mouse press that a widget ignores on to its parent, so this runs only when both
    // the clicked child and the row let the press through. QWidget's own double click handler
    // calls this one too, so an ignored double click would also count.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

}  // namespace

// Each slot builds its own row, so the slots share no state and can run in any order. The tests
// send synthetic mouse events or call setChecked, then compare three views of the same state:
// isChecked, the toggled signal and the child indicator. presses runs once for each line of
// presses_data.
class TestDebloatCheckRow : public QObject {
    Q_OBJECT

private slots:
    void construction()
    {
        DebloatCheckRow row("A caption long enough that it would wrap in a narrow space if it could");
        QVERIFY(!row.isChecked());
        QCOMPARE(row.indicator->parentWidget(), &row);
        QCOMPARE(row.indicator->size(), QSize(18, 18));
        QCOMPARE(row.indicator->mark()->geometry(), QRect(0, 0, 18, 18));
        QVERIFY(!row.label->wordWrap());
        QCOMPARE(row.label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(row.layout()->spacing(), 7);
        QCOMPARE(row.layout()->contentsMargins(), QMargins());
        QCOMPARE(row.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(row.focusPolicy(), Qt::NoFocus);
        // A style sheet on a widget also applies to its children, so one on the row could change
        // how the square and the caption look.
        QVERIFY(row.styleSheet().isEmpty());
        // In the right-to-left interface the English caption stays next to its square.
        row.setLayoutDirection(Qt::RightToLeft);
        // No event loop runs between the direction change and this check, so the flag has to be in
        // place as soon as setLayoutDirection returns.
        QVERIFY(row.label->alignment().testFlag(Qt::AlignRight));
    }

    void presses_data()
    {
        QTest::addColumn<QString>("target");  // label, square, gap
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("doubled");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<int>("to_parent");

        QTest::newRow("left on the caption") << "label" << Qt::LeftButton << false << 1 << 0;
        QTest::newRow("left on the square") << "square" << Qt::LeftButton << false << 1 << 0;
        QTest::newRow("left between them") << "gap" << Qt::LeftButton << false << 1 << 0;
        // A press that toggles nothing must climb from the label through the row to the parent,
        // hence 0 toggles and 1 parent press.
        QTest::newRow("right on the caption") << "label" << Qt::RightButton << false << 0 << 1;
        QTest::newRow("middle on the square") << "square" << Qt::MiddleButton << false << 0 << 1;
        // Both halves of a double click count: the first press ticks the row and the double click
        // event unticks it, giving 2 toggles and an unchecked row.
        QTest::newRow("double click on the caption") << "label" << Qt::LeftButton << true << 2 << 0;
    }

    void presses()
    {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, doubled);
        QFETCH(int, toggles);
        QFETCH(int, to_parent);

        Parent parent;
        auto* row = new DebloatCheckRow("Paint", &parent);
        row->setGeometry(0, 0, 200, 30);
        parent.resize(220, 40);
        parent.show();
        // The layout places the square and the caption once the window is shown, and the click
        // positions below are computed from that geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&parent, test_patience::HANG_MS));
        QList<bool> seen_inside;  // isChecked() as a receiver sees it
        // The lambda runs while the signal is being emitted, so it catches a row that signals
        // before it has stored its new state.
        connect(row, &DebloatCheckRow::toggled, row, [&](bool) { seen_inside << row->isChecked(); });
        QSignalSpy spy(row, &DebloatCheckRow::toggled);

        // The casts give the branches of the conditional one common type; a click in the gap is
        // sent to the row itself.
        QWidget* widget = target == "square" ? static_cast<QWidget*>(row->indicator)
            : target == "label"              ? static_cast<QWidget*>(row->label)
                                             : row;
        // QRect::right() is the last pixel inside the rectangle. With the 18 px square at x 0 it
        // is 17, so the press lands at x 20, inside the 7 px gap that covers 18 to 24. The y of 15
        // is the middle of the 30 px row.
        const QPoint at =
            target == "gap" ? QPoint(row->indicator->geometry().right() + 3, 15) : widget->rect().center();
        if (doubled) {
            // What the system delivers for a double click: press, release, double click, release.
            QTest::mouseClick(widget, button, {}, at);
            QTest::mouseDClick(widget, button, {}, at);
            QTest::mouseRelease(widget, button, {}, at);
        } else
            QTest::mousePress(widget, button, {}, at);

        QCOMPARE(int(spy.count()), toggles);
        QCOMPARE(parent.presses, to_parent);
        // The row starts unchecked, so an odd number of toggles leaves it ticked: 1 gives true, 0
        // and 2 give false.
        QCOMPARE(row->isChecked(), toggles % 2 == 1);
        QCOMPARE(row->indicator->isChecked(), row->isChecked());
        // The states alternate from an unchecked start: signal 0 carries true and signal 1 carries
        // false. What the receiver saw inside the row must agree with the argument each time.
        for (int i = 0; i < spy.count(); ++i) {
            QCOMPARE(spy.at(i).at(0).toBool(), i % 2 == 0);
            QCOMPARE(seen_inside.at(i), i % 2 == 0);
        }
        // Only the single left press still has its button down here; the doubled case has already
        // sent its release.
        if (!doubled && button == Qt::LeftButton) {
            QTest::mouseRelease(widget, button, {}, at);  // toggled on the press, not the release
            QCOMPARE(int(spy.count()), toggles);
        }
    }

    void set_checked_signals_only_changes()
    {
        DebloatCheckRow row("Paint");
        QSignalSpy spy(&row, &DebloatCheckRow::toggled);
        // A new row is already unchecked, so this call changes nothing and must stay silent.
        row.setChecked(false);
        QCOMPARE(spy.count(), 0);
        row.setChecked(true);
        row.setChecked(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(row.isChecked() && row.indicator->isChecked());
        // The row is never shown in this slot, so isVisible() would be false whatever the mark's
        // state. isVisibleTo asks whether the mark would show if the indicator did.
        QVERIFY(row.indicator->mark()->isVisibleTo(row.indicator));
        row.setChecked(false);
        row.setChecked(false);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!row.indicator->mark()->isVisibleTo(row.indicator));
    }

    void theme_colours_reach_the_square()
    {
        DebloatCheckRow row("Paint");
        row.setChecked(true);
        // The three arguments end up in different places: the first fills the square, the second
        // colours the mark and the third draws the border. Distinct values make a swapped pair
        // fail.
        row.setThemeColors("#D9EAFB", "#5D80B6", "#C9DBEB");
        QVERIFY(row.isChecked());
        QVERIFY(row.indicator->styleSheet().contains("background:#D9EAFB;"));
        QVERIFY(row.indicator->styleSheet().contains("border:1px solid #C9DBEB;"));
        QVERIFY(row.indicator->mark()->styleSheet().contains("color:#5D80B6;"));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDebloatCheckRow)
#include "test_debloat_check_row.moc"
