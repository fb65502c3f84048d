/*
 * Tests the feature card's clicks, keys, fonts and colours, and the round arrow button it carries.
 * A mouse press sets the card's pressed property, and a release inside the card emits clicked with
 * the card's key; keys emit on the press itself. Looks come from apply(), which takes a theme and
 * a text table and also reads the global interface scale. init() and cleanup() therefore set that
 * scale back to standard around each test and build a new card each time.
 */
#include "../tools/patience.h"

#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "widgets/arrow_button.h"
#include "widgets/feature_card.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace zaruza;

class TestFeatureCard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void press_and_release_inside_emits_once();
    void release_outside_emits_nothing();
    void other_buttons_data();
    void other_buttons();
    void keys_data();
    void keys();
    void arrow_click_emits_once();
    void arabic_fonts_by_identity_data();
    void arabic_fonts_by_identity();
    void apply_sets_texts_and_colours();
    void arrow_stays_round_when_scaled_down();

private:
    FeatureCard* card = nullptr;
};

void TestFeatureCard::init()
{
    set_ui_scale_mode("standard");
    // The first argument is the key that clicked carries and that picks the card's texts,
    // "cleaner" and "cleaner_desc".
    card = new FeatureCard("cleaner", "cleaner.svg");
    card->apply(THEMES().light, TEXTS().at("eng"));
    card->resize(260, 172);
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card, test_patience::HANG_MS));
}

void TestFeatureCard::cleanup()
{
    delete card;
    card = nullptr;
    // The scale is global, so a value set by a test would otherwise outlast its card.
    set_ui_scale_mode("standard");
}

void TestFeatureCard::press_and_release_inside_emits_once()
{
    QSignalSpy spy(card, &FeatureCard::clicked);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(card->property("pressed").toBool(), true);
    // The press alone must not emit, so the user can still drag away to cancel.
    QCOMPARE(spy.count(), 0);
    // A few pixels from the press: a small movement within the card still counts as a click.
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(42, 41));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("cleaner"));
    QCOMPARE(card->property("pressed").toBool(), false);
}

void TestFeatureCard::release_outside_emits_nothing()
{
    QSignalSpy spy(card, &FeatureCard::clicked);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 40));
    // The card is 260 px wide, so x is 290, outside it. The event is still sent to the card, as
    // happens when a widget holds the mouse after a press.
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() + 30, 40));
    QCOMPARE(spy.count(), 0);
    // A cancelled click must clear the property as well, or the card would go on looking pressed.
    QCOMPARE(card->property("pressed").toBool(), false);
    // A release without a press before it does nothing either.
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(spy.count(), 0);
}

void TestFeatureCard::other_buttons_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestFeatureCard::other_buttons()
{
    QFETCH(int, button);
    QSignalSpy spy(card, &FeatureCard::clicked);
    QTest::mouseClick(card, Qt::MouseButton(button), {}, QPoint(40, 40));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!card->property("pressed").toBool());
}

void TestFeatureCard::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autorepeat");
    QTest::addColumn<int>("emits");
    QTest::newRow("return") << int(Qt::Key_Return) << false << 1;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << false << 1;
    QTest::newRow("space") << int(Qt::Key_Space) << false << 1;
    // Emits counts signals per key event. This row sends a press and one repeat, so keys() expects
    // 1 * 2 = 2 signals.
    QTest::newRow("space held") << int(Qt::Key_Space) << true << 1;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false << 0;
    QTest::newRow("arrow") << int(Qt::Key_Down) << false << 0;
}

void TestFeatureCard::keys()
{
    QFETCH(int, key);
    QFETCH(bool, autorepeat);
    QFETCH(int, emits);
    QSignalSpy spy(card, &FeatureCard::clicked);
    // A press without a release: the card must answer at once.
    QTest::sendKeyEvent(QTest::Press, card, Qt::Key(key), QString(), Qt::NoModifier);
    if (autorepeat) {
        // Built by hand, since sendKeyEvent() has no argument for the auto-repeat flag, the last
        // one here.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(card, &repeat);
    }
    QCOMPARE(spy.count(), emits * (autorepeat ? 2 : 1));
    if (emits)
        QCOMPARE(spy.at(0).at(0).toString(), QString("cleaner"));
}

void TestFeatureCard::arrow_click_emits_once()
{
    QSignalSpy spy(card, &FeatureCard::clicked);
    QTest::mouseClick(card->arrow, Qt::LeftButton);
    // One signal means that the arrow and the card do not both answer the same click. The card's
    // pressed property stays false, as the press went to the arrow.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("cleaner"));
    QVERIFY(!card->property("pressed").toBool());
}

// The sizes depend on which table is given: at the compact scale the Arabic table itself gives an
// 8.1 pt title, and a copy with equal contents gives 9.9 pt. The copy's title follows the scale,
// 11.0 * 0.9 = 9.9, while its description is 8.0 pt at both scales.
void TestFeatureCard::arabic_fonts_by_identity_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("arabic_table");
    QTest::addColumn<double>("title_pt");
    QTest::addColumn<double>("desc_pt");
    QTest::newRow("arabic compact") << "compact" << true << 8.1 << 7.2;
    QTest::newRow("arabic large") << "large" << true << 10.35 << 8.625;
    QTest::newRow("equal copy compact") << "compact" << false << 9.9 << 8.0;
    QTest::newRow("equal copy standard") << "standard" << false << 11.0 << 8.0;
}

void TestFeatureCard::arabic_fonts_by_identity()
{
    QFETCH(QString, scale);
    QFETCH(bool, arabic_table);
    QFETCH(double, title_pt);
    QFETCH(double, desc_pt);
    // Has to come before apply(): the card was first dressed by init() at the standard scale, and
    // the sizes of this row are those of the new call.
    set_ui_scale_mode(scale);
    const TextTable& arabic = TEXTS().at("ara");
    const TextTable copy = arabic;  // the same contents, another table
    // Proves that the contents are equal, so a difference in size can come from the table's
    // identity alone.
    QVERIFY(copy == arabic);
    card->apply(THEMES().dark, arabic_table ? arabic : copy);
    // QCOMPARE allows for rounding between doubles, which fractions such as 8.1 and 10.35 need.
    QCOMPARE(card->title->font().pointSizeF(), title_pt);
    QVERIFY(card->title->font().bold());
    QCOMPARE(card->desc->font().pointSizeF(), desc_pt);
    QCOMPARE(card->title->text(), arabic["cleaner"]);
}

void TestFeatureCard::apply_sets_texts_and_colours()
{
    const TextTable& eng = TEXTS().at("eng");
    card->apply(THEMES().signature, eng);
    QCOMPARE(card->title->text(), eng["cleaner"]);
    QCOMPARE(card->desc->text(), eng["cleaner_desc"]);
    QVERIFY(card->title->styleSheet().contains(THEMES().signature.text));
    QVERIFY(card->desc->styleSheet().contains(THEMES().signature.muted));
    // The sheet's pressed look hangs on this property selector, so the name must stay the same as
    // the property set by the mouse handling.
    QVERIFY(card->styleSheet().contains("QFrame#featureCard[pressed='true']"));
    QVERIFY(card->arrow->styleSheet().contains(THEMES().signature.primary_soft));
    QCOMPARE(card->arrow->iconSize(), QSize(17, 17));
}

void TestFeatureCard::arrow_stays_round_when_scaled_down()
{
    ArrowButton arrow;
    arrow.apply(THEMES().light);
    arrow.show();
    // Half of the 28 px side.
    QVERIFY(arrow.styleSheet().contains("border-radius:14px"));
    // The compact scale's geometry pass makes the 28 px button 25 px: a 14 px radius would be
    // more than half its side, which Qt draws as a plain square.
    arrow.setFixedSize(25, 25);
    // The radius follows the new size without another apply(): 25 / 2 rounded down is 12, which
    // stays within half the side.
    QVERIFY(arrow.styleSheet().contains("border-radius:12px"));
    arrow.setFixedSize(32, 32);
    // The large scale makes it 32 px: still a circle.
    QVERIFY(arrow.styleSheet().contains("border-radius:16px"));
}

QTEST_MAIN(TestFeatureCard)
#include "test_feature_card.moc"
