// UI-scale arithmetic: pixel lengths, point sizes and fonts at the three scales.
#include "core/ui_scale.h"

#include <QTest>

using namespace zaruza;

// Pins the exact results of the length, point-size and font functions at the compact (0.9),
// standard (1.0) and large (1.15) scales. Most tests come in pairs: the _data slot fills a table,
// and the slot of the same name runs once per row. The scale mode and font family outlive a single
// call, so a test that depends on a mode sets it first and cleanup returns it to standard.
class TestUiScale : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row too, so no row inherits the mode of the one before
    // it.
    void cleanup() { set_ui_scale_mode(QStringLiteral("standard")); }

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected_mode");
        QTest::addColumn<double>("factor");
        QTest::newRow("compact") << "compact"
                                 << "compact" << 0.9;
        QTest::newRow("standard") << "standard"
                                  << "standard" << 1.0;
        QTest::newRow("large") << "large"
                               << "large" << 1.15;
        QTest::newRow("empty") << ""
                               << "standard" << 1.0;
        QTest::newRow("unknown") << "huge"
                                 << "standard" << 1.0;
        QTest::newRow("case matters") << "Large"
                                      << "standard" << 1.0;
    }

    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected_mode);
        QFETCH(double, factor);
        // Starting from large makes the fallback visible: "huge" must bring back standard and 1.0,
        // while a setter that ignored unknown names would leave 1.15.
        set_ui_scale_mode(QStringLiteral("large"));
        set_ui_scale_mode(mode);
        QCOMPARE(UI_SCALE_MODE(), expected_mode);
        QCOMPARE(UI_SCALE(), factor);
    }

    void px_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // Lengths have a minimum of 1 in all three modes, so -7 at large gives 1 and not -8.
        for (const char* mode : {"compact", "standard", "large"}) {
            QTest::addRow("%s zero", mode) << mode << 0.0 << 1;
            QTest::addRow("%s negative", mode) << mode << -7.0 << 1;
        }
        QTest::newRow("standard 1") << "standard" << 1.0 << 1;
        QTest::newRow("standard 761") << "standard" << 761.0 << 761;
        // Ties go to the even neighbour: 5 * 0.9 = 4.5 gives 4, but 15 * 0.9 = 13.5 gives 14.
        const int compact[][2] = {{5, 4}, {10, 9}, {15, 14}, {16, 14}, {25, 22}, {488, 439}, {761, 685}};
        for (const auto& c : compact)
            QTest::addRow("compact %d", c[0]) << "compact" << double(c[0]) << c[1];
        // The 50 row depends on binary floating point: 1.15 is stored slightly low, so 50 * 1.15
        // lands just under 57.5 and gives 57, where a true tie would give 58. The products for 10,
        // 30 and 70 are exact ties and give 12, 34 and 80.
        const int large[][2] = {{5, 6},   {10, 12}, {16, 18},   {25, 29},  {30, 34},
                                {50, 57}, {70, 80}, {488, 561}, {761, 875}};
        for (const auto& c : large)
            QTest::addRow("large %d", c[0]) << "large" << double(c[0]) << c[1];
    }

    void px()
    {
        QFETCH(QString, mode);
        QFETCH(double, value);
        QFETCH(int, expected);
        set_ui_scale_mode(mode);
        QCOMPARE(ui_px(value), expected);
    }

    void half_even_rounding()
    {
        QCOMPARE(round_half_even(4.5), 4);
        QCOMPARE(round_half_even(11.5), 12);
        QCOMPARE(round_half_even(13.5), 14);
        QCOMPARE(round_half_even(22.5), 22);
        QCOMPARE(round_half_even(34.5), 34);
    }

    void pt_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // The floor of 8 points applies after scaling: 8 * 0.9 = 7.2 is raised to 8, while 9 * 0.9
        // = 8.1 stays.
        QTest::newRow("8 compact") << "compact" << 8.0 << 8.0;
        QTest::newRow("8 large") << "large" << 8.0 << 9.2;
        QTest::newRow("9 compact") << "compact" << 9.0 << 8.1;
        QTest::newRow("9 standard") << "standard" << 9.0 << 9.0;
        QTest::newRow("9 large") << "large" << 9.0 << 10.35;
        QTest::newRow("7 compact") << "compact" << 7.0 << 8.0;
        QTest::newRow("7 standard") << "standard" << 7.0 << 8.0;
        // Written as a product because the literal 8.05 is the neighbouring double and would fail
        // the exact comparison in pt().
        QTest::newRow("7 large") << "large" << 7.0 << 7.0 * 1.15;
    }

    void pt()
    {
        QFETCH(QString, mode);
        QFETCH(double, value);
        QFETCH(double, expected);
        set_ui_scale_mode(mode);
        // Exact double comparison: the product is not rounded.
        QVERIFY2(ui_pt(value) == expected, qPrintable(QString::number(ui_pt(value), 'g', 17)));
    }

    void fonts()
    {
        set_ui_scale_mode(QStringLiteral("compact"));
        QCOMPARE(ui_font(8).pointSizeF(), 8.0);
        set_ui_scale_mode(QStringLiteral("large"));
        const QFont bold = ui_font(11, QFont::Bold);
        QCOMPARE(bold.pointSizeF(), 11 * 1.15);
        QCOMPARE(bold.weight(), QFont::Bold);
        QCOMPARE(bold.family(), UI_FONT_FAMILY());
        QVERIFY(ui_font(9, QFont::Normal, true).italic());
    }

    void pj_weights_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("expected");
        QTest::newRow("100") << 100 << int(QFont::Thin);
        QTest::newRow("300") << 300 << int(QFont::Light);
        QTest::newRow("400") << 400 << int(QFont::Normal);
        QTest::newRow("500") << 500 << int(QFont::Medium);
        QTest::newRow("600") << 600 << int(QFont::DemiBold);
        QTest::newRow("700") << 700 << int(QFont::Bold);
        QTest::newRow("900") << 900 << int(QFont::Black);
        // Weights between the hundreds fall back to Normal instead of snapping to a neighbour, so
        // 650 becomes neither DemiBold nor Bold.
        QTest::newRow("450") << 450 << int(QFont::Normal);
        QTest::newRow("650") << 650 << int(QFont::Normal);
        QTest::newRow("0") << 0 << int(QFont::Normal);
    }

    void pj_weights()
    {
        QFETCH(int, weight);
        QFETCH(int, expected);
        QCOMPARE(int(pj_font(8, weight).weight()), expected);
    }

    void pj_font_family_follows_ui_family()
    {
        QCOMPARE(int(pj_font(8).weight()), int(QFont::Normal));
        QCOMPARE(int(pj_font(8, QFont::Bold).weight()), int(QFont::Bold));
        // Taken before the family changes: a font keeps the family it was built with, and later
        // calls pick up the new one.
        const QFont before = pj_font(8);
        set_ui_font_family(QStringLiteral("Cairo"));
        QCOMPARE(pj_font(8).family(), QStringLiteral("Cairo"));
        QCOMPARE(ui_font(8).family(), QStringLiteral("Cairo"));
        QCOMPARE(before.family(), QStringLiteral("Segoe UI"));
        // cleanup resets just the scale mode, so the family is put back here.
        set_ui_font_family(QStringLiteral("Segoe UI"));
    }
};

QTEST_MAIN(TestUiScale)
#include "test_ui_scale.moc"
