// Texts that mix Latin and the interface language read in one direction per line, as drawn in
// the window: a file extension stays whole and every bullet of the Cleaner's folder list
// stands on the leading edge, in a left-to-right and in the right-to-left interface.

#include "../tools/patience.h"
#include "../widgets/drawn_text.h"
#include "app_test_support.h"

#include "app/main_window.h"
#include "cleaner/cleaner_page.h"
#include "cleaner/cleaner_result.h"
#include "gaming/gaming_mode_page.h"
#include "platform/testing/fake_platform_builder.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zaruza;

// Checks text as it is painted rather than as it is stored: drawn_text turns a label's painted
// runs into lines read from left to right, so an order changed by bidirectional layout shows up in
// the string. Each data row builds and shows a window in one language and scale, then examines the
// gaming page's hint and the cleaner's folder list. A fake platform, installed once before the
// first window, stands behind them.
class TestRightToLeftTexts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    platform::testing::FakePlatformBuilder fakes;
    // Declared after fakes, so it is destroyed before the builder it was made from.
    std::unique_ptr<platform::ScopedPlatform> scope;

private slots:
    void initTestCase()
    {
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    void one_direction_per_line_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("scale");
        for (const char* language : {"ara", "eng"}) {
            for (const char* scale : {"compact", "standard", "large"})
                QTest::addRow("%s, %s", language, scale) << language << scale;
        }
    }

    void one_direction_per_line()
    {
        QFETCH(QString, language);
        QFETCH(QString, scale);
        const bool rtl = language == u"ara";

        auto window = app_test::make_window(dir,
                                            "{\"language\": \"" + language.toUtf8() + "\", \"ui_scale\": \""
                                                + scale.toUtf8() + "\", \"auto_game_scan\": false}");
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));

        window->select_nav(QStringLiteral("gaming"));
        const QStringList hint = drawn_text::lines_left_to_right(drawn_text::runs_of(window->gaming_page->manual_hint));
        const QString shown = hint.join(QLatin1Char(' '));
        // In a right-to-left line a misplaced dot would be drawn as "exe." instead of ".exe", so
        // both forms are checked.
        QVERIFY2(shown.contains(QStringLiteral(".exe")) && !shown.contains(QStringLiteral("exe.")), qPrintable(shown));

        // Long paths wrap; only the first line of each folder carries its bullet.
        CleanerResult result;
        result.details = {{"C:\\Users\\player\\AppData\\Local\\Temp", 3, 1, 4096},
                          {"C:\\Windows\\Temp", 2, 0, 2048},
                          {"C:\\Users\\player\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache", 1, 0, 10}};
        window->cleaner_page->_last_result = result;
        // The result has to be set before this call, which takes no argument; no scan has to run.
        window->cleaner_page->_render_result();
        window->select_nav(QStringLiteral("cleaner"));
        const QStringList lines = drawn_text::lines_left_to_right(drawn_text::runs_of(window->cleaner_page->details));
        int bullets = 0;
        for (const QString& line : lines) {
            if (!line.contains(QChar(0x2022)))
                continue;
            ++bullets;
            const QString trimmed = line.trimmed();
            // Lines are in visual order, so the leading edge is the end of the string in Arabic
            // and its start in English.
            QVERIFY2(rtl ? trimmed.endsWith(QChar(0x2022)) : trimmed.startsWith(QChar(0x2022)),
                     qPrintable(lines.join(QStringLiteral(" | "))));
        }
        // The loop would also pass if it found no bullet at all, so the three folders must give
        // exactly three.
        QCOMPARE(bullets, 3);
        window->close();
    }
};

QTEST_MAIN(TestRightToLeftTexts)
#include "test_right_to_left_texts.moc"
