/*
 * Checks the wordmark's size, fill colour and geometry, and the logo widget that holds one, by
 * painting them into images and reading pixels back. The widgets rely on the asset folder that a
 * kit_fixture::Assets object sets up; the assets member holds the good one from initTestCase on.
 * The tests that build Assets(false) replace that member at their end, so that later tests find
 * the good files again. Themes are passed by address, because it matters which table is given and
 * not just what it holds.
 */
#include "../tools/patience.h"
#include "kit_asset_fixture.h"

#include "core/themes.h"
#include "widgets/brand_wordmark.h"
#include "widgets/logo_widget.h"

#include <QLabel>
#include <QtTest>

using namespace zaruza;

// Lets the test table carry the pointer as a column type. The rows keep the address itself, which
// a column of ThemeColors values would lose.
Q_DECLARE_METATYPE(const ThemeColors*)

namespace {
// Outlives every widget that refers to it: equal to the light table, but not that table.
const ThemeColors& light_copy()
{
    // Static, so the address stays valid after the call returns: the data row stores it, and a
    // later call of fill_colour() uses it.
    static const ThemeColors copy = THEMES().light;
    return copy;
}
}  // namespace

class TestBrand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { assets = std::make_unique<kit_fixture::Assets>(); }

    // Equal minimum and maximum heights pin the height, while the Expanding policy lets the width
    // grow from its minimum.
    void fixed_sizes_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("min_width");
        QTest::addColumn<int>("height");
        QTest::newRow("normal") << false << 76 << 40;
        QTest::newRow("large") << true << 118 << 45;
    }

    void fixed_sizes()
    {
        QFETCH(bool, large);
        QFETCH(int, min_width);
        QFETCH(int, height);
        BrandWordmark wordmark(large);
        QCOMPARE(wordmark.minimumWidth(), min_width);
        QCOMPARE(wordmark.minimumHeight(), height);
        QCOMPARE(wordmark.maximumHeight(), height);
        QCOMPARE(wordmark.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(wordmark.layoutDirection(), Qt::LeftToRight);
        // The wordmark keeps its own text whatever setText() is given.
        wordmark.setText(QStringLiteral("Something else"));
        QCOMPARE(wordmark.text(), QStringLiteral("ZARUZA"));
    }

    void fill_colour_data()
    {
        QTest::addColumn<const ThemeColors*>("table");
        QTest::addColumn<QString>("expected");
        // The cast gives the null pointer the column's type, which QTest checks for each cell;
        // fill_colour() then skips setTheme() for this row.
        QTest::newRow("no theme yet") << static_cast<const ThemeColors*>(nullptr) << "#FFFFFF";
        QTest::newRow("light") << &THEMES().light << "#6522D5";
        QTest::newRow("dark") << &THEMES().dark << "#FFFFFF";
        QTest::newRow("signature") << &THEMES().signature << "#FFFFFF";
        // Same colours as the light row, yet white is expected: the purple depends on being given
        // the light table itself, so comparing contents in the widget would fail here.
        QTest::newRow("copy of light") << &light_copy() << "#FFFFFF";
    }

    void fill_colour()
    {
        QFETCH(const ThemeColors*, table);
        QFETCH(QString, expected);
        BrandWordmark wordmark;
        wordmark.resize(200, 40);
        if (table)
            wordmark.setTheme(*table);
        QCOMPARE(wordmark.fill_color(), expected);

        // The fixture wordmark is one rectangle over its whole 100 x 20 view box, which lands
        // on (10, 2, 180, 36) in this widget.
        const QImage image = wordmark.grab().toImage();
        // One sample at the centre and one just inside the rectangle's top left corner at (10, 2),
        // so a drawing that is too small or shifted is noticed too.
        QCOMPARE(kit_fixture::pixel_name(image, 100, 20), expected);
        QCOMPARE(kit_fixture::pixel_name(image, 12, 4), expected);
        // x = 5 and x = 195 lie outside the drawn span of 10 to 190, where the widget must stay
        // transparent.
        QCOMPARE(image.pixelColor(5, 20).alpha(), 0);
        QCOMPARE(image.pixelColor(195, 20).alpha(), 0);
    }

    // The expected values follow from a 2 px margin on each side, one scale for both axes and
    // centring. For 200 x 40 the inner area is 196 x 36, the scale is min(196 / 100, 36 / 20) =
    // 1.8, the drawing is 180 x 36 and x is 2 + (196 - 180) / 2 = 10.
    void target_rect_data()
    {
        QTest::addColumn<QRectF>("view_box");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("wide widget") << QRectF(0, 0, 100, 20) << QSize(200, 40) << QRectF(10, 2, 180, 36);
        QTest::newRow("tall widget") << QRectF(0, 0, 100, 20) << QSize(100, 45) << QRectF(2, 12.9, 96, 19.2);
        // The margins would leave 3 - 4 = -1 px, but the width counts as 1: scale 0.01, height
        // 0.2, y = 2 + (36 - 0.2) / 2 = 19.9.
        QTest::newRow("3 px wide") << QRectF(0, 0, 100, 20) << QSize(3, 40) << QRectF(2, 19.9, 1, 0.2);
        // The view box origin has no part in the result: 40 x 20 inside, scale 20 / 50 = 0.4, so
        // 20 x 20 at x = 2 + (40 - 20) / 2 = 12.
        QTest::newRow("offset view box") << QRectF(5, 5, 50, 50) << QSize(44, 24) << QRectF(12, 2, 20, 20);
    }

    void target_rect()
    {
        QFETCH(QRectF, view_box);
        QFETCH(QSize, widget);
        QFETCH(QRectF, expected);
        const std::optional<QRectF> rect = BrandWordmark::target_rect(view_box, widget);
        // A failed QVERIFY leaves the method, so the lines below do not read an empty optional.
        QVERIFY(rect.has_value());
        QCOMPARE(rect->x(), expected.x());
        QCOMPARE(rect->y(), expected.y());
        QCOMPARE(rect->width(), expected.width());
        QCOMPARE(rect->height(), expected.height());
    }

    void target_rect_without_area_data()
    {
        QTest::addColumn<QRectF>("view_box");
        QTest::newRow("zero width") << QRectF(0, 0, 0, 20);
        QTest::newRow("zero height") << QRectF(0, 0, 100, 0);
        QTest::newRow("empty") << QRectF();
        QTest::newRow("negative") << QRectF(0, 0, -10, 20);
    }

    void target_rect_without_area()
    {
        QFETCH(QRectF, view_box);
        QVERIFY(!BrandWordmark::target_rect(view_box, QSize(200, 40)).has_value());
    }

    void broken_wordmark_files_paint_nothing_data()
    {
        QTest::addColumn<QString>("content");  // empty: no file at all
        QTest::newRow("missing") << QString();
        QTest::newRow("zero-width view box")
            << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 20\">"
                              "<rect width=\"10\" height=\"10\"/></svg>");
        QTest::newRow("not svg") << QStringLiteral("plain text");
    }

    void broken_wordmark_files_paint_nothing()
    {
        QFETCH(QString, content);
        // Stands in for the good folder until the method ends. The content has to be written
        // before the widget is built and painted.
        kit_fixture::Assets broken(false);
        if (!content.isEmpty())
            QVERIFY(kit_fixture::write(broken.path() + QStringLiteral("/assets/logo/ZARUZA_Wordmark.svg"), content));

        BrandWordmark wordmark;
        wordmark.resize(200, 40);
        const QImage image = wordmark.grab().toImage();
        // The centre and two points just inside the 2 px margin, so that a drawing stretched over
        // the widget would be caught as well.
        for (const QPoint p : {QPoint(100, 20), QPoint(3, 3), QPoint(196, 36)})
            QCOMPARE(image.pixelColor(p).alpha(), 0);

        // The new fixture is built before the old one is released, and broken is still alive at
        // that point.
        assets = std::make_unique<kit_fixture::Assets>();  // back to the good folder
    }

    void logo_widget_layout_and_theme()
    {
        LogoWidget logo;
        QCOMPARE(logo.maximumHeight(), 54);
        QVERIFY(logo.wordmark);
        QCOMPARE(logo.wordmark->objectName(), QStringLiteral("brandWordmark"));
        QCOMPARE(logo.wordmark->minimumWidth(), 76);

        auto* label = logo.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->size(), QSize(49, 49));
        const QPixmap before = label->pixmap();
        QCOMPARE(before.size(), QSize(49, 49));
        QCOMPARE(before.devicePixelRatio(), 1.0);
        QCOMPARE(kit_fixture::centre_name(before), kit_fixture::LOGO_COLOR);

        logo.setTheme(THEMES().light);
        // Compares addresses: the wordmark must refer to the given table and not to a copy, or its
        // colour choice by identity would go wrong.
        QCOMPARE(&logo.wordmark->colors(), &THEMES().light);
        // An equal cache key means that the label still has the same pixmap, so a theme change
        // does not render the logo again.
        QCOMPARE(label->pixmap().cacheKey(), before.cacheKey());
    }

    void logo_widget_without_logo_file_still_builds()
    {
        kit_fixture::Assets broken(false);
        LogoWidget logo;
        auto* label = logo.findChild<QLabel*>();
        QVERIFY(label);
        // With no logo file the label still gets a full-size transparent pixmap, so the layout
        // keeps its shape.
        QCOMPARE(label->pixmap().size(), QSize(49, 49));
        QCOMPARE(label->pixmap().toImage().pixelColor(24, 24).alpha(), 0);
        assets = std::make_unique<kit_fixture::Assets>();
    }

    void logo_widget_mirrors_in_right_to_left()
    {
        LogoWidget logo;
        logo.setLayoutDirection(Qt::RightToLeft);
        // The children's positions are compared, so the widget needs a size and has to be shown
        // for its layout to place them.
        logo.resize(220, 54);
        logo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logo, test_patience::HANG_MS));
        auto* label = logo.findChild<QLabel*>();
        QVERIFY(label->x() > logo.wordmark->x());
        // A direction set on a parent passes to children that have none of their own; the wordmark
        // keeps left to right even here.
        QCOMPARE(logo.wordmark->layoutDirection(), Qt::LeftToRight);
    }

private:
    std::unique_ptr<kit_fixture::Assets> assets;
};

QTEST_MAIN(TestBrand)
#include "test_brand.moc"
