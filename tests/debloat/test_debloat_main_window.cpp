// The debloat window as the main window opens and re-themes it: each way of opening it, and
// each theme or language switch, shown or hidden, leaves it in the main window's theme and
// language.

#include "../app/app_test_support.h"

#include "app/main_window.h"
#include "core/texts.h"
#include "core/themes.h"
#include "debloat/debloat_page.h"
#include "debloat/debloat_window.h"
#include "platform/testing/fake_platform_builder.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zaruza;

// One data-driven slot opens a real main window on saved settings, reaches the debloat window by
// the route in the data, optionally switches theme and language, and then compares sheets and
// texts with the shared theme and text tables. The platform built from the fakes is put in place
// once and stays for all data rows.
class TestDebloatMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    platform::testing::FakePlatformBuilder fakes;
    // Declared last so that it is destroyed first, while the fakes and the temporary folder still
    // exist.
    std::unique_ptr<platform::ScopedPlatform> scope;

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no main window is
    // built without the program folder and the fake platform.
    void initTestCase()
    {
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    void opened_in_the_main_windows_look_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("open");  // navigation, page button
        QTest::addColumn<QString>("switch_to");  // none, or "theme/lang" switched live
        QTest::addColumn<QString>("when");  // the switch: before the first opening, shown, hidden
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lang");

        QTest::newRow("dark English, from the navigation")
            << QByteArray(R"({"theme": "dark", "language": "eng"})") << "navigation"
            << "none"
            << ""
            << "dark"
            << "eng";
        QTest::newRow("signature Italian, from the page's button")
            << QByteArray(R"({"theme": "signature", "language": "ita"})") << "page button"
            << "none"
            << ""
            << "signature"
            << "ita";
        // In the rows with a switch, the expected theme and language are those switched to, and
        // both differ from the saved settings. A debloat window that kept the saved look would
        // therefore fail.
        QTest::newRow("a switch before the first opening")
            << QByteArray(R"({"theme": "light", "language": "eng"})") << "navigation"
            << "dark/ita"
            << "before"
            << "dark"
            << "ita";
        QTest::newRow("a switch while it shows")
            << QByteArray(R"({"theme": "light", "language": "ita"})") << "navigation"
            << "signature/eng"
            << "shown"
            << "signature"
            << "eng";
        QTest::newRow("a switch while it is hidden")
            << QByteArray(R"({"theme": "light", "language": "eng"})") << "page button"
            << "dark/ita"
            << "hidden"
            << "dark"
            << "ita";
    }

    void opened_in_the_main_windows_look()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, open);
        QFETCH(QString, switch_to);
        QFETCH(QString, when);
        QFETCH(QString, theme);
        QFETCH(QString, lang);

        auto window = app_test::make_window(dir, settings);
        QVERIFY(window);
        window->show();
        const auto open_it = [&] {
            if (open == u"navigation")
                window->select_nav(QStringLiteral("debloat"));
            else {
                // The page as it stays once its window was closed.
                window->stack->setCurrentWidget(window->debloat_page);
                QTest::mouseClick(window->debloat_page->open_btn, Qt::LeftButton);
            }
        };
        // "dark/ita" splits into "dark" for the theme and "ita" for the language. The two are set
        // one after the other, so an open debloat window may briefly pair the new theme with the
        // old language; only the end state is checked.
        const auto switch_it = [&] {
            window->set_theme(switch_to.section(u'/', 0, 0));
            window->set_lang(switch_to.section(u'/', 1, 1));
        };
        if (when == u"before")
            switch_it();
        open_it();
        // A QPointer turns null if the window is destroyed, so a window replaced behind the test's
        // back shows up as a failed check and not as a dangling pointer.
        QPointer<DebloatWindow> debloat = window->debloat_window.data();
        QVERIFY2(debloat, "no debloat window was opened");
        QVERIFY(debloat->isVisible());
        // Opening from the navigation must also bring up the launcher page in the main window, not
        // just the separate window.
        QCOMPARE(window->stack->currentWidget(), window->debloat_page);
        if (when == u"hidden") {
            // Closing must only hide the window: the same object is re-themed and opened again
            // below.
            debloat->close();
            QVERIFY(!debloat->isVisible());
        }
        if (when == u"shown" || when == u"hidden") {
            // A message left on the line gives way to the count at every re-theming.
            debloat->count->setText(QStringLiteral("-"));
            switch_it();
        }

        const ThemeColors& c = THEMES().at(theme);
        const TextTable& t = TEXTS().at(lang);
        QStringList faults;
        // Gathers every mismatch before reporting, so one failed run names them all. The list is
        // cleared first because the hidden case calls this twice, and the second report must not
        // repeat the first.
        const auto looks_right = [&] {
            faults.clear();
            if (debloat->theme != theme || debloat->lang != lang)
                faults << "the window keeps " + debloat->theme + "/" + debloat->lang;
            if (!debloat->styleSheet().contains("QWidget#debloatRoot{background:" + c.window + ";"))
                faults << "the window sheet is not the " + theme + " one";
            // The button's fill depends on the theme: signature takes the green colour, the others
            // take primary. startsWith also requires this rule to come first in the sheet.
            if (!debloat->strip->styleSheet().startsWith(
                    "QPushButton{background:" + (theme == u"signature" ? c.green : c.primary) + ";"))
                faults << "Strip It is not in the " + theme + " colours";
            if (debloat->notice->text() != t["debloat_notice"])
                faults << "the notice reads: " + debloat->notice->text();
            // Nothing is ticked in this test, so the count has to read 0 in the expected language.
            // After a live switch this also proves that the "-" placeholder was replaced.
            if (debloat->count->text() != fill(t["selected_apps"], {{"count", "0"}}))
                faults << "the count reads: " + debloat->count->text();
            return faults.isEmpty();
        };
        QVERIFY2(looks_right(), qPrintable(faults.join(u'\n')));
        // Re-theming a hidden window must not bring it back on screen.
        QCOMPARE(debloat->isVisible(), when != u"hidden");
        if (when == u"hidden") {
            // Opened again, the same window keeps the look the switch gave it.
            open_it();
            // Opening again must reuse the hidden window; a freshly built one could look right
            // without having followed the switch.
            QCOMPARE(window->debloat_window.data(), debloat.data());
            QVERIFY(debloat->isVisible());
            QVERIFY2(looks_right(), qPrintable(faults.join(u'\n')));
        }
        window->close();
    }
};

QTEST_MAIN(TestDebloatMainWindow)
#include "test_debloat_main_window.moc"
