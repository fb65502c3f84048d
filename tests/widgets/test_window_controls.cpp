/*
 * Drives real window control buttons on a throwaway top-level widget and checks their layout,
 * colours and effect on that widget. The tests that use themes pass a lambda that reads the
 * window's theme member by reference, so changing that member changes what the controls see on
 * their next query. Colours are checked by sampling rendered icons, which relies on the asset
 * fixture created before the first test runs.
 */
#include "../tools/patience.h"
#include "kit_asset_fixture.h"

#include "core/themes.h"
#include "widgets/window_controls.h"

#include <QCloseEvent>
#include <QToolButton>
#include <QtTest>

using namespace zaruza;

namespace {

// A stand-in for the main window: a theme name and a count of close requests.
class FakeWindow : public QWidget {
public:
    QString theme = QStringLiteral("light");
    int close_requests = 0;

protected:
    // Counts the request before accepting it; acceptance lets Qt go on to hide the window, which
    // the close test also checks.
    void closeEvent(QCloseEvent* event) override
    {
        ++close_requests;
        event->accept();
    }
};

QString icon_colour(const QToolButton* button)
{
    // Samples the centre of a 32x32 rendering rather than the 11x11 display size. The result is
    // compared as a string, so expected values must match its upper-case hex form exactly.
    return kit_fixture::centre_name(button->icon().pixmap(QSize(32, 32)));
}

}  // namespace

class TestWindowControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { assets = std::make_unique<kit_fixture::Assets>(); }

    void buttons_and_layout()
    {
        FakeWindow window;
        // Declared after the window so that it is destroyed first, while the window that it and
        // the lambda refer to still exists.
        WindowControls controls(
            &window, [&] { return window.theme; }, &window);
        QCOMPARE(controls.objectName(), QStringLiteral("windowControls"));
        // List comparison is order-sensitive, so this fixes the sequence as minimise, maximise,
        // close.
        QCOMPARE(controls.buttons, QList<QToolButton*>({controls.min_btn, controls.max_btn, controls.close_btn}));
        for (QToolButton* button : controls.buttons) {
            QCOMPARE(button->size(), QSize(29, 24));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QCOMPARE(button->iconSize(), QSize(11, 11));
            QVERIFY(button->text().isEmpty());
        }
    }

    // Qt Test pairs this with theme_colours through the _data suffix and runs that test once per
    // row.
    void theme_colours_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("hover");
        QTest::newRow("light") << "light"
                               << "#425A7C"
                               << "#D9EAFB";
        QTest::newRow("dark") << "dark"
                              << "#D5E0EC"
                              << "#354A63";
        QTest::newRow("signature") << "signature"
                                   << "#4CFB77"
                                   << "#352066";
        QTest::newRow("unknown falls back to light") << "sepia"
                                                     << "#425A7C"
                                                     << "#D9EAFB";
        QTest::newRow("empty falls back to light") << ""
                                                   << "#425A7C"
                                                   << "#D9EAFB";
    }

    void theme_colours()
    {
        QFETCH(QString, theme);
        QFETCH(QString, icon);
        QFETCH(QString, hover);
        FakeWindow window;
        window.theme = theme;
        WindowControls controls(
            &window, [&] { return window.theme; }, &window);
        for (QToolButton* button : controls.buttons)
            QCOMPARE(icon_colour(button), icon);
        // Compares the whole style sheet, so even a spacing change fails. For the dark row, %1
        // becomes #354A63.
        QCOMPARE(controls.styleSheet(),
                 QStringLiteral("QToolButton{background:transparent; border:none; border-radius:6px; padding:0; "
                                "margin:0;}QToolButton:hover{background:%1; border:none;}")
                     .arg(hover));
    }

    void maximise_toggles_and_follows_the_theme()
    {
        FakeWindow window;
        WindowControls controls(
            &window, [&] { return window.theme; }, &window);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_patience::HANG_MS));

        // Assigning the member sends no notification; the new colour has to be picked up in the
        // course of the maximise. Checking a button other than the clicked one shows that the
        // recolouring reaches beyond it.
        window.theme = QStringLiteral("signature");
        QTest::mouseClick(controls.max_btn, Qt::LeftButton);
        TRY_VERIFY(window.isMaximized());
        QCOMPARE(icon_colour(controls.close_btn), QStringLiteral("#4CFB77"));

        // A different theme for the restore step, so icons left over from the maximise step would
        // fail.
        window.theme = QStringLiteral("dark");
        QTest::mouseClick(controls.max_btn, Qt::LeftButton);
        TRY_VERIFY(!window.isMaximized());
        QCOMPARE(icon_colour(controls.min_btn), QStringLiteral("#D5E0EC"));
    }

    void minimise_and_close_act_on_the_window()
    {
        FakeWindow window;
        WindowControls controls(
            &window, [&] { return window.theme; }, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_patience::HANG_MS));

        QTest::mouseClick(controls.min_btn, Qt::LeftButton);
        TRY_VERIFY(window.isMinimized());

        QTest::mouseClick(controls.close_btn, Qt::LeftButton);
        // No waiting is needed because closing delivers the close event synchronously. A minimised
        // window still counts as visible in Qt, so the next check proves that it closed.
        QCOMPARE(window.close_requests, 1);
        QVERIFY(!window.isVisible());
    }

    void works_without_a_theme_source()
    {
        QWidget window;
        // With an empty theme source the icons must take the light colour. A plain QWidget is
        // enough as the window.
        WindowControls controls(&window, {}, &window);
        QCOMPARE(icon_colour(controls.max_btn), QStringLiteral("#425A7C"));
    }

private:
    std::unique_ptr<kit_fixture::Assets> assets;
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWindowControls)
#include "test_window_controls.moc"
