/*
 * Tests the height, scroll bars and placement of the combo box's popup list. fill() supplies rows
 * of a known height, so each expected height can be worked out as rows plus frame. showPopup()
 * sizes the list at once and also queues a trim for the next turn of the event loop;
 * serve_queued_events() runs that trim, so a test can look before and after it. init() and
 * cleanup() build and delete a fresh combo box around each test and each data row.
 */
#include "../tools/patience.h"

#include "widgets/zaruza_combo_box.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWindow>

using namespace zaruza;

namespace {

// Rows of a known height: the styled delegate honours the items' size hints.
void fill(ZaruzaComboBox& combo, int rows, int row_height)
{
    // Old rows go first, so that index i below is the row just added.
    combo.clear();
    for (int i = 0; i < rows; ++i) {
        combo.addItem(QStringLiteral("Game %1").arg(i));
        combo.setItemData(i, QSize(120, row_height), Qt::SizeHintRole);
    }
}

// The list view sits in a separate popup window while it is open; this is that window and not the
// combo box's own.
QWidget* container_of(ZaruzaComboBox& combo) { return combo.view()->window(); }

// The part of the primary screen that windows may use, which is the limit the tall list is held
// to.
int room_height() { return QGuiApplication::primaryScreen()->availableGeometry().height(); }

}  // namespace

class TestCombo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void short_list_is_as_tall_as_its_rows_data();
    void short_list_is_as_tall_as_its_rows();
    void tall_list_is_capped_and_scrolls();
    void capping_holds_for_one_opening_only();
    void empty_combo_leaves_layout_enabled();
    void closed_popup_is_left_alone();

private:
    ZaruzaComboBox* combo = nullptr;
};

void TestCombo::init()
{
    combo = new ZaruzaComboBox;
    // fill() depends on this delegate, since it takes a row's height from the item's size hint.
    // The combo box is its parent and frees it.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    // A plain box with line width 1 gives the view a known frame, which adds to the list's height
    // at the top and at the bottom.
    combo->view()->setFrameStyle(QFrame::Box | QFrame::Plain);
    combo->view()->setLineWidth(1);
    combo->resize(200, 28);
    // Keeps the box inside the usable screen, near its top left corner.
    combo->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(20, 20));
    combo->show();
    QVERIFY(QTest::qWaitForWindowExposed(combo, test_patience::HANG_MS));
}

void TestCombo::cleanup()
{
    // The combo box has no parent, so nothing else frees it.
    delete combo;
    combo = nullptr;
}

void TestCombo::construction()
{
    QCOMPARE(combo->maxVisibleItems(), 20);
    QCOMPARE(combo->view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(combo->view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestCombo::short_list_is_as_tall_as_its_rows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row_height");
    QTest::addColumn<int>("row_counted");
    QTest::newRow("three") << 3 << 24 << 24;
    // 22 rows exceed the maxVisibleItems of 20, yet the list must show them all: 22 * 24 + 2 = 530
    // px with the 1 px frame.
    QTest::newRow("more than twenty visible") << 22 << 24 << 24;
    // A row with a height hint of 0 still counts as 1 px, so five rows and the frame make 5 * 1 +
    // 2 = 7 px.
    QTest::newRow("empty hints count one pixel") << 5 << 0 << 1;
}

void TestCombo::short_list_is_as_tall_as_its_rows()
{
    QFETCH(int, rows);
    QFETCH(int, row_height);
    QFETCH(int, row_counted);
    fill(*combo, rows, row_height);
    const int frame = combo->view()->frameWidth();
    const int expected = rows * row_counted + 2 * frame;
    // A precondition: on a lower screen the list would be capped and the heights below would not
    // apply.
    QVERIFY2(expected < room_height(), "the fixture must fit the offscreen screen");

    combo->showPopup();
    QWidget* container = container_of(*combo);
    QVERIFY(container->isVisible());
    QCOMPARE(container->height(), expected);
    QCOMPARE(combo->view()->geometry(), QRect(0, 0, container->width(), expected));
    // A disabled layout cannot put the view back to a geometry of its own, so the one checked
    // above holds.
    QVERIFY(!container->layout()->isEnabled());
    // The deferred trim on the next turn keeps the same result.
    serve_queued_events();  // the trim showPopup defers to the next turn among them
    QCOMPARE(container->height(), expected);
    QCOMPARE(combo->view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!combo->view()->verticalScrollBar()->isVisible());
    combo->hidePopup();
}

void TestCombo::tall_list_is_capped_and_scrolls()
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Whole-number division, then doubled: a room of 600 px gives 600 / 24 * 2 + 5 = 55 rows, or
    // 1320 px, well over the limit.
    const int rows = room.height() / 24 * 2 + 5;  // twice the screen, like sixty detected games
    fill(*combo, rows, 24);
    // The last row is chosen so that the list has to scroll to show it.
    combo->setCurrentIndex(rows - 1);
    combo->showPopup();
    serve_queued_events();  // the trim showPopup defers to the next turn among them

    QWidget* container = container_of(*combo);
    QVERIFY(container->isVisible());
    QCOMPARE(container->windowHandle()->frameGeometry().height(), room.height());
    QVERIFY(container->windowHandle());
    QVERIFY(room.contains(container->windowHandle()->frameGeometry()));
    QCOMPARE(combo->view()->height(), container->height());
    QCOMPARE(combo->view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    TRY_VERIFY(combo->view()->verticalScrollBar()->isVisible());
    // A maximum above 0 means that there are rows beyond the visible part to scroll to.
    QVERIFY(combo->view()->verticalScrollBar()->maximum() > 0);
    // The chosen entry at the bottom of the list can be seen.
    const QRect current = combo->view()->visualRect(combo->model()->index(rows - 1, 0));
    QVERIFY(combo->view()->viewport()->rect().contains(current));
    combo->hidePopup();
}

void TestCombo::capping_holds_for_one_opening_only()
{
    fill(*combo, room_height() / 24 + 10, 24);
    combo->showPopup();
    // Read before any queued event runs, so showPopup() itself must switch the scroll bar on.
    QCOMPARE(combo->view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    combo->hidePopup();

    fill(*combo, 4, 24);
    combo->showPopup();
    // The policy left by the tall list must be taken back on this opening; the height is then 4 *
    // 24 + 2 = 98 px.
    QCOMPARE(combo->view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(container_of(*combo)->height(), 4 * 24 + 2 * combo->view()->frameWidth());
    combo->hidePopup();
}

// With no rows the popup does not open, so neither showPopup() nor the queued trim may leave its
// layout disabled.
void TestCombo::empty_combo_leaves_layout_enabled()
{
    combo->clear();
    combo->showPopup();
    serve_queued_events();  // the trim showPopup defers to the next turn among them
    QWidget* container = container_of(*combo);
    QVERIFY(!container->isVisible());
    if (container->layout())
        QVERIFY(container->layout()->isEnabled());
}

void TestCombo::closed_popup_is_left_alone()
{
    fill(*combo, 3, 24);
    combo->showPopup();
    QWidget* container = container_of(*combo);
    // Closed before the event loop turns, so the trim queued by showPopup() is still waiting.
    combo->hidePopup();
    QVERIFY(!container->isVisible());
    // Grow the list after closing: the pending trim must not touch the hidden popup.
    fill(*combo, 8, 24);
    // Taken after the rows were added, so the comparison shows what the trim alone does.
    const QSize size = container->size();
    serve_queued_events();  // the trim showPopup defers to the next turn among them
    QCOMPARE(container->size(), size);
}

QTEST_MAIN(TestCombo)
#include "test_combo.moc"
