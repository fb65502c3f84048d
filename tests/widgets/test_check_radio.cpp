/*
 * Tests the check indicator, the option that pairs an indicator with a clickable label, and the
 * radio button. Input goes in as simulated mouse events or direct calls, and comes out as signals
 * counted by QSignalSpy, as widget state or as painted pixels. In the option, a press on the label
 * travels through the label's clicked signal to the indicator and leaves as the option's toggled
 * signal. Each test builds its own widgets, so no state passes from one to the next.
 */
#include "../tools/patience.h"

#include "core/fonts.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/themed_radio_button.h"
#include "widgets/widget_fonts.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace zaruza;

class TestCheckRadio : public QObject {
    Q_OBJECT

private slots:
    void indicator_toggles_only_on_change();
    void indicator_mouse_data();
    void indicator_mouse();
    void option_label_press_toggles();
    void option_set_checked_forwards_once();
    void option_font_goes_to_label_only();
    void family_pass_gives_label_the_frame_font();
    void radio_painted_on_its_side_data();
    void radio_painted_on_its_side();
};

void TestCheckRadio::indicator_toggles_only_on_change()
{
    ThemedCheckIndicator box;
    QSignalSpy spy(&box, &ThemedCheckIndicator::toggled);
    // A new box is unchecked, so this call changes nothing and must stay silent.
    box.setChecked(false);
    QCOMPARE(spy.count(), 0);

    box.setChecked(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(box.isChecked());
    // isHidden() looks at the mark's own flag. isVisible() would be false here in any case,
    // because the box itself has not been shown.
    QVERIFY(!box.mark()->isHidden());

    box.setChecked(true);
    QCOMPARE(spy.count(), 1);

    box.click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QVERIFY(box.mark()->isHidden());

    // New colours keep the state and the mark.
    box.setChecked(true);
    box.setThemeColors("#111111", "#222222", "#333333");
    QVERIFY(box.isChecked());
    QVERIFY(!box.mark()->isHidden());
    QVERIFY(box.styleSheet().contains("#111111"));
    QVERIFY(box.mark()->styleSheet().contains("#222222"));
    // The third signal came from the setChecked(true) before the recolouring; setThemeColors()
    // adds none.
    QCOMPARE(spy.count(), 3);
}

// Each row gives the signals expected from one press and release; other buttons than the left one
// must leave the box alone.
void TestCheckRadio::indicator_mouse_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("toggles");
    QTest::newRow("left") << int(Qt::LeftButton) << 1;
    QTest::newRow("right") << int(Qt::RightButton) << 0;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
}

void TestCheckRadio::indicator_mouse()
{
    QFETCH(int, button);
    QFETCH(int, toggles);
    ThemedCheckIndicator box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box, test_patience::HANG_MS));
    QSignalSpy spy(&box, &ThemedCheckIndicator::toggled);
    // On the glyph's place: the mark lets the press through.
    QTest::mousePress(&box, Qt::MouseButton(button), {}, QPoint(8, 8));
    QTest::mouseRelease(&box, Qt::MouseButton(button), {}, QPoint(8, 8));
    QCOMPARE(spy.count(), toggles);
    // The box starts unchecked, so one toggle leaves it checked and none leaves it unchecked.
    QCOMPARE(box.isChecked(), toggles == 1);
}

void TestCheckRadio::option_label_press_toggles()
{
    ResponsiveCheckOption option("Close background apps");
    option.resize(300, 30);
    option.show();
    QVERIFY(QTest::qWaitForWindowExposed(&option, test_patience::HANG_MS));
    // Two spies tell the two stages apart: whether the label took the click, and whether the
    // option passed it on as one toggle.
    QSignalSpy label_spy(option.label, &ClickableLabel::clicked);
    QSignalSpy spy(&option, &ResponsiveCheckOption::toggled);

    // Also on the empty part to the right of the short text.
    const QPoint far_right(option.label->width() - 3, option.label->height() / 2);
    QTest::mouseClick(option.label, Qt::LeftButton, {}, far_right);
    QCOMPARE(label_spy.count(), 1);
    QCOMPARE(spy.count(), 1);
    QVERIFY(option.isChecked());

    // A right click must stop at the label, so both counts stay at 1.
    QTest::mouseClick(option.label, Qt::RightButton, {}, far_right);
    QCOMPARE(label_spy.count(), 1);
    QCOMPARE(spy.count(), 1);

    // Without a position the click lands on the label's centre; it turns the option off again.
    QTest::mouseClick(option.label, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!option.isChecked());
}

void TestCheckRadio::option_set_checked_forwards_once()
{
    ResponsiveCheckOption option("x");
    QSignalSpy spy(&option, &ResponsiveCheckOption::toggled);
    option.setChecked(true);
    // The repeated call finds the state already set, so the spy still counts one signal.
    option.setChecked(true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(option.check->isChecked());
    // A new text must not reset the check state.
    option.setText("Other");
    QCOMPARE(option.text(), QString("Other"));
    QVERIFY(option.isChecked());
}

void TestCheckRadio::option_font_goes_to_label_only()
{
    ResponsiveCheckOption option("x");
    // Copied before the call, to prove at the end that the frame's own font has not moved.
    const QFont frame_font = option.font();
    QFont big = frame_font;
    big.setPointSizeF(21.5);
    big.setBold(true);
    // Called the way the window-wide family pass reaches it.
    QVERIFY(QMetaObject::invokeMethod(&option, "setFont", Q_ARG(QFont, big)));
    // The call by name reached the option's own setFont, which hands the font to the label.
    // QWidget's version would have changed the frame, which the last comparison rules out.
    QCOMPARE(option.label->font().pointSizeF(), 21.5);
    QVERIFY(option.label->font().bold());
    QCOMPARE(option.font().pointSizeF(), frame_font.pointSizeF());
}

// The option has no font of its own and takes 13 pt DemiBold from the page, while its label is set
// to 7 pt. After the pass the label must show the frame's 13 pt and weight in the new family, so
// its former 7 pt is lost on purpose.
void TestCheckRadio::family_pass_gives_label_the_frame_font()
{
    QWidget page;
    QFont page_font = page.font();
    page_font.setPointSizeF(13.0);
    page_font.setWeight(QFont::DemiBold);
    page.setFont(page_font);
    auto* option = new ResponsiveCheckOption("x", &page);
    QFont small = option->label->font();
    small.setPointSizeF(7.0);
    option->label->setFont(small);

    // "ara" is the language that selects Cairo.
    apply_widget_font_family(&page, "ara");
    QCOMPARE(option->label->font().family(), QString("Cairo"));
    QCOMPARE(option->label->font().pointSizeF(), 13.0);
    QCOMPARE(option->label->font().weight(), QFont::DemiBold);
}

void TestCheckRadio::radio_painted_on_its_side_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("checked");
    QTest::newRow("ltr checked") << int(Qt::LeftToRight) << true;
    QTest::newRow("rtl checked") << int(Qt::RightToLeft) << true;
    QTest::newRow("rtl unchecked") << int(Qt::RightToLeft) << false;
}

void TestCheckRadio::radio_painted_on_its_side()
{
    QFETCH(int, direction);
    QFETCH(bool, checked);
    ThemedRadioButton radio;  // no text: only the circle and the dot are painted
    // The circle is red and the dot green, pure colours that the samples below can match exactly.
    radio.setThemeColors("#FF0000", "#00FF00", "#FF0000");
    // Set on the button itself, so the row does not depend on the application's direction.
    radio.setLayoutDirection(Qt::LayoutDirection(direction));
    radio.setChecked(checked);
    radio.resize(120, 18);
    const QImage image = radio.grab().toImage();
    const int w = 120;
    const bool rtl = direction == Qt::RightToLeft;
    // Circle centre at (6.5, 9), or (w - 6.5, 9) mirrored.
    const QPoint centre = rtl ? QPoint(w - 7, 9) : QPoint(6, 9);
    // The mirror image of the centre: with w = 120 the two points are x = 6 and x = 113. Nothing
    // may be painted in the button's colours there, which catches a circle left on the wrong side.
    const QPoint other = rtl ? QPoint(6, 9) : QPoint(w - 7, 9);
    // Checked shows the green dot at the centre; unchecked shows the red fill in the same place.
    QCOMPARE(image.pixelColor(centre), checked ? QColor("#00FF00") : QColor("#FF0000"));
    // Between dot and rim the circle's own fill.
    QCOMPARE(image.pixelColor(centre + QPoint(0, -4)), QColor("#FF0000"));
    QVERIFY(image.pixelColor(other) != QColor("#FF0000"));
    QVERIFY(image.pixelColor(other) != QColor("#00FF00"));
}

QTEST_MAIN(TestCheckRadio)
#include "test_check_radio.moc"
