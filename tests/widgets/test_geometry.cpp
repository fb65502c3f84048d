/*
 * Exercises two passes over a widget tree: apply_geometry_scale, which multiplies margins,
 * spacings and size limits by a factor, and fit_button_texts, which lowers a button's point size
 * until its caption fits. The scaling tests build a Tree, run the pass and compare the rounded
 * sizes, then run it again to show that a marked root is left alone. The fitting tests work out
 * the size to expect with expected_fit before the pass changes the font. The scale mode is shared
 * by the whole process, so cleanup() puts it back to standard after each test.
 */
#include "core/ui_scale.h"
#include "widgets/geometry.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zaruza;

namespace {

// Qt's value for "no maximum". It has to survive scaling unchanged: multiplied by 0.9 it would
// turn an unbounded side into a real limit.
constexpr int NO_MAX = QWIDGETSIZE_MAX;

// A small window: margins 5/15, spacing 10, a grid without one spacing, and widgets with
// fixed, minimum-only and unbounded sizes.
struct Tree {
    // Owns the whole tree. It is declared first because outer is constructed on root.get(), and
    // members are initialised in declaration order.
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QVBoxLayout* outer = new QVBoxLayout(root.get());
    QHBoxLayout* row = new QHBoxLayout;
    QGridLayout* grid = new QGridLayout;
    QWidget* fixed = new QWidget;
    QWidget* square = new QWidget;
    QWidget* bounded = new QWidget;
    QWidget* unbounded = new QWidget;

    Tree()
    {
        outer->setContentsMargins(5, 15, 5, 15);
        outer->setSpacing(10);
        row->setContentsMargins(15, 5, 0, 0);
        row->setSpacing(0);
        // The two spacings differ on purpose: QGridLayout::spacing() then answers -1, a value the
        // scaling must not take for a real spacing.
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(7);
        fixed->setFixedSize(31, 32);
        square->setFixedSize(30, 30);
        bounded->setMinimumSize(50, 0);
        bounded->setMaximumSize(100, NO_MAX);
        row->addWidget(fixed);
        row->addWidget(square);
        grid->addWidget(bounded, 0, 0);
        grid->addWidget(unbounded, 0, 1);
        // Adding the layouts to outer makes root the parent of the widgets placed in them, so the
        // raw pointers need no deletion of their own.
        outer->addLayout(row);
        outer->addLayout(grid);
        root->setMaximumSize(1000, 800);
    }
};

QPushButton* button(QWidget* parent, const QString& text, double pt, int width)
{
    auto* b = new QPushButton(text, parent);
    QFont font("Segoe UI");
    font.setPointSizeF(pt);
    b->setFont(font);
    b->setFixedSize(width, 30);
    return b;
}

// The size the fitting should end at, measured independently of the code under test.
double expected_fit(const QPushButton* b, const QString& text, double start, double floor, int available)
{
    QFont font = b->font();
    double size = start;
    font.setPointSizeF(size);
    // Steps down by 0.25 and stops at the floor exactly: from 9.2 with floor 8.625 the sizes tried
    // are 9.2, 8.95, 8.7 and 8.625. At the floor the text may still be too wide.
    while (size > floor && QFontMetrics(font).horizontalAdvance(text) > available) {
        size = std::max(floor, size - 0.25);
        font.setPointSizeF(size);
    }
    return size;
}

}  // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { set_ui_scale_mode("standard"); }

    void scales_once_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QMargins>("outer_margins");
        QTest::addColumn<int>("outer_spacing");
        QTest::addColumn<QMargins>("row_margins");
        QTest::addColumn<QSize>("fixed");
        QTest::addColumn<QSize>("square");
        QTest::addColumn<QSize>("bounded_min");
        QTest::addColumn<QSize>("bounded_max");
        QTest::addColumn<QSize>("root_max");

        // Halves go to the even neighbour: 5 x 0.9 = 4.5 gives 4, while 15 x 0.9 = 13.5 gives 14.
        // Other values go to the nearest: 31 x 0.9 = 27.9 gives 28.
        QTest::newRow("compact") << 0.9 << QMargins(4, 14, 4, 14) << 9 << QMargins(14, 4, 0, 0) << QSize(28, 29)
                                 << QSize(27, 27) << QSize(45, 0) << QSize(90, NO_MAX) << QSize(900, 720);
        // 30 x 1.15 = 34.5 goes to the even 34; 50 x 1.15 is 57.49999999999999 in doubles.
        QTest::newRow("large") << 1.15 << QMargins(6, 17, 6, 17) << 12 << QMargins(17, 6, 0, 0) << QSize(36, 37)
                               << QSize(34, 34) << QSize(57, 0) << QSize(115, NO_MAX) << QSize(1150, 920);
    }

    void scales_once()
    {
        QFETCH(double, factor);
        QFETCH(QMargins, outer_margins);
        QFETCH(int, outer_spacing);
        QFETCH(QMargins, row_margins);
        QFETCH(QSize, fixed);
        QFETCH(QSize, square);
        QFETCH(QSize, bounded_min);
        QFETCH(QSize, bounded_max);
        QFETCH(QSize, root_max);
        Tree t;
        apply_geometry_scale(t.root.get(), factor);

        QCOMPARE(t.root->property("_zaruzaGeometryScaled").toBool(), true);
        QCOMPARE(t.outer->contentsMargins(), outer_margins);
        QCOMPARE(t.outer->spacing(), outer_spacing);
        QCOMPARE(t.row->contentsMargins(), row_margins);
        QCOMPARE(t.row->spacing(), 0);
        QCOMPARE(t.grid->spacing(), -1);  // no single spacing: kept
        QCOMPARE(t.grid->horizontalSpacing(), 3);
        QCOMPARE(t.fixed->minimumSize(), fixed);
        QCOMPARE(t.fixed->maximumSize(), t.fixed->minimumSize());
        QCOMPARE(t.square->minimumSize(), square);
        QCOMPARE(t.bounded->minimumSize(), bounded_min);
        QCOMPARE(t.bounded->maximumSize(), bounded_max);
        QCOMPARE(t.unbounded->minimumSize(), QSize(0, 0));
        QCOMPARE(t.unbounded->maximumSize(), QSize(NO_MAX, NO_MAX));
        QCOMPARE(t.root->maximumSize(), root_max);

        // A second pass, at any factor, changes nothing.
        apply_geometry_scale(t.root.get(), factor);
        // If the mark on the root were ignored, this pass would halve the sizes, for example 28 to
        // 14 in the compact row.
        apply_geometry_scale(t.root.get(), 0.5);
        QCOMPARE(t.outer->contentsMargins(), outer_margins);
        QCOMPARE(t.fixed->minimumSize(), fixed);
        QCOMPARE(t.bounded->maximumSize(), bounded_max);
    }

    void factor_near_one_changes_nothing_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("1.0") << 1.0;
        // Both this and 0.9991 are 0.0009 away from 1, close enough to count as no scaling at all.
        QTest::newRow("1.0009") << 1.0009;
        QTest::newRow("0.9991") << 0.9991;
    }

    void factor_near_one_changes_nothing()
    {
        QFETCH(double, factor);
        Tree t;
        apply_geometry_scale(t.root.get(), factor);
        QVERIFY(!t.root->property("_zaruzaGeometryScaled").isValid());
        QCOMPARE(t.outer->contentsMargins(), QMargins(5, 15, 5, 15));
        QCOMPARE(t.fixed->minimumSize(), QSize(31, 32));
        // Not marked, so a later real scale still applies.
        apply_geometry_scale(t.root.get(), 0.9);
        QCOMPARE(t.fixed->minimumSize(), QSize(28, 29));
        // A null root has to be accepted and do nothing.
        apply_geometry_scale(nullptr, 0.9);
    }

    void fitting_steps_down_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("floor");
        // The floor follows the large mode, 7.5 x 1.15 = 8.625, but compact does not lower it: the
        // next row still expects 7.5, not 6.75.
        QTest::newRow("large: never fits") << "large" << 9.2 << "A very long button caption" << 40 << 8.625;
        QTest::newRow("compact: never fits") << "compact" << 10.0 << "A very long button caption" << 40 << 7.5;
        QTest::newRow("standard: fits on the way") << "standard" << 12.0 << "Scan now please" << 0 << 7.5;
        QTest::newRow("two characters") << "standard" << 10.0 << "OK" << 18 << 7.5;
        QTest::newRow("already fits") << "standard" << 10.0 << "Go on" << 300 << 7.5;
    }

    void fitting_steps_down()
    {
        QFETCH(QString, mode);
        QFETCH(double, start);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(double, floor);
        set_ui_scale_mode(mode);

        QWidget root;
        QPushButton* b = button(&root, text, start, 10);
        // In this table a width of 0 asks for one computed from the text, since glyph widths
        // depend on the installed fonts. With an advance of 100 the text gets 80 pixels, which it
        // reaches well above the floor of 7.5.
        if (width == 0) {
            // Room for the text at about 80 % of its starting size.
            const int advance = QFontMetrics(b->font()).horizontalAdvance(text);
            width = advance * 8 / 10 + ui_px(16);
        }
        b->setFixedSize(width, 30);
        const int available = b->contentsRect().width() - ui_px(16);
        // Must come after the final width is set and before the fitting runs, because it starts
        // from the button's current font and contents width.
        const double expected = expected_fit(b, text, start, floor, available);

        fit_button_texts(&root);
        QCOMPARE(b->font().pointSizeF(), expected);
        QCOMPARE(b->font().family(), QString("Segoe UI"));
        QVERIFY(b->font().pointSizeF() >= floor);
        if (QFontMetrics(b->font()).horizontalAdvance(text) > available)
            QCOMPARE(b->font().pointSizeF(), floor);

        // A later run starts from what the first left and never enlarges.
        fit_button_texts(&root);
        QCOMPARE(b->font().pointSizeF(), expected);
    }

    void fitting_skips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        // These widths are far too small for the text, so an unchanged 10.0 shows that the button
        // was passed over, not that the caption fitted. An ampersand marks a shortcut and is not
        // counted as a character.
        QTest::newRow("one character") << QString(QChar(0x00D7)) << 4;
        QTest::newRow("one character after removing &") << "&x" << 4;
        QTest::newRow("blank") << "   " << 4;
        QTest::newRow("zero width") << "Long caption here" << 0;
    }

    void fitting_skips()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QWidget root;
        QPushButton* b = button(&root, text, 10.0, width);
        fit_button_texts(&root);
        QCOMPARE(b->font().pointSizeF(), 10.0);
    }

    void fitting_leaves_room_for_the_icon()
    {
        QWidget root;
        const QString text = "Clean up";
        QPushButton* plain = button(&root, text, 10.0, 10);
        QPushButton* with_icon = button(&root, text, 10.0, 10);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        with_icon->setIcon(QIcon(pixmap));
        with_icon->setIconSize(QSize(16, 16));
        // Leaves the plain caption 2 pixels to spare. The same width is too narrow beside an icon,
        // which takes another 16 pixels plus a gap of ui_px(5), so only the second button has to
        // shrink.
        const int width = QFontMetrics(plain->font()).horizontalAdvance(text) + ui_px(16) + 2;
        plain->setFixedSize(width, 30);
        with_icon->setFixedSize(width, 30);
        with_icon->hide();  // visibility is not considered

        fit_button_texts(&root);
        QCOMPARE(plain->font().pointSizeF(), 10.0);
        QVERIFY(with_icon->font().pointSizeF() < 10.0);
        // Either the caption fits beside the icon, or the size has reached the floor.
        QVERIFY(QFontMetrics(with_icon->font()).horizontalAdvance(text) <= width - ui_px(16) - 16 - ui_px(5)
                || with_icon->font().pointSizeF() == 7.5);
    }

    void fitting_ignores_the_root_and_pixel_fonts()
    {
        // The root is itself a button that is too narrow, which shows that only its descendants
        // are fitted. A font set in pixels has no point size (Qt reports -1), so there is nothing
        // to step down from.
        QPushButton root("A long caption on the root");
        root.setFixedSize(20, 30);
        QPushButton* pixel_sized = new QPushButton("Long caption in pixels", &root);
        QFont px("Segoe UI");
        px.setPixelSize(14);
        pixel_sized->setFont(px);
        pixel_sized->setFixedSize(20, 30);
        const double root_size = root.font().pointSizeF();

        fit_button_texts(&root);
        fit_button_texts(nullptr);
        QCOMPARE(root.font().pointSizeF(), root_size);
        QCOMPARE(pixel_sized->font().pixelSize(), 14);
    }
};

QTEST_MAIN(TestGeometry)
#include "test_geometry.moc"
