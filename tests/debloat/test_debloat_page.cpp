// The Debloat launcher page: its callback, texts, and its sheets for the theme that the
// colour table's contents name.

#include "debloat_test_support.h"

#include "core/texts.h"
#include "core/themes.h"
#include "debloat/debloat_page.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zaruza;

// Each test builds a page with a callback and, where looks matter, hands it a colour table and a
// text table through apply. The page is never told a theme's name, so the tests read its labels
// and style sheets to see which look it chose from the colours alone.
class TestDebloatPage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(debloat_test::enter_program_folder(dir)); }

    void button_runs_the_callback_once_per_click()
    {
        // Declared before the page because the callback holds a reference to it; the page is then
        // destroyed first.
        int opened = 0;
        DebloatPage page([&] { ++opened; });
        QCOMPARE(page.objectName(), QStringLiteral("debloatPage"));
        QCOMPARE(page.open_btn->height(), 40);
        QTest::mouseClick(page.open_btn, Qt::LeftButton);
        QTest::mouseClick(page.open_btn, Qt::LeftButton);
        // Two clicks must give exactly 2: a callback connected twice would give 4, and one that
        // fires only once would give 1.
        QCOMPARE(opened, 2);
    }

    void texts_and_light_sheets()
    {
        DebloatPage page([] {});
        // This call differs from the next in both theme and language, so any text or sheet that
        // apply fails to overwrite shows up in the checks below.
        page.apply(THEMES().signature, TEXTS().at("ita"));
        page.apply(THEMES().light, TEXTS().at("eng"));  // nothing of the first call stays
        QCOMPARE(page.title->text(), QStringLiteral("Debloat"));
        QCOMPARE(page.subtitle->text(), QStringLiteral("Remove Windows bloatware without changing system settings."));
        QCOMPARE(page.panel_title->text(), QStringLiteral("Windows Bloatware"));
        QCOMPARE(page.panel_text->text(), QStringLiteral("Choose the Windows apps to remove in the Debloat window."));
        QCOMPARE(page.open_btn->text(), QStringLiteral("OPEN DEBLOAT"));
        // The colours are written out and not read from the theme table, so a change to the light
        // theme's own values fails here too. The header and the panel share this one card sheet.
        const QString card = "QFrame{background:#F9FCFF;border:1px solid #D8E6F3;border-radius:9px;}";
        QCOMPARE(page.header->styleSheet(), card);
        QCOMPARE(page.panel->styleSheet(), card);
        QCOMPARE(page.title->styleSheet(), QStringLiteral("color:#10284B;border:none;background:transparent;"));
        QCOMPARE(page.subtitle->styleSheet(), QStringLiteral("color:#49658D;border:none;background:transparent;"));
        QCOMPARE(page.panel_title->styleSheet(), QStringLiteral("color:#10284B;border:none;background:transparent;"));
        QCOMPARE(page.panel_text->styleSheet(), QStringLiteral("color:#49658D;border:none;background:transparent;"));
        QCOMPARE(page.open_btn->styleSheet(),
                 QStringLiteral("QPushButton{background:#5D80B6;color:#FFFFFF;border:none;border-radius:8px;"
                                "font:600 9pt 'Segoe UI';} QPushButton:hover{background:#C9DBEB;}"));
    }

    // The texts come from the table handed over, whichever table came before it.
    void texts_follow_the_table_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("texts");  // title, subtitle, panel title, panel text, button

        QTest::newRow("Italian after English")
            << "eng"
            << "ita"
            << QStringList{"Debloat", "Rimuovi il bloatware di Windows senza modificare le impostazioni di sistema.",
                           "Bloatware di Windows", "Scegli le app Windows da rimuovere nella finestra Debloat.",
                           "APRI DEBLOAT"};
        QTest::newRow("English after Italian")
            << "ita"
            << "eng"
            << QStringList{"Debloat", "Remove Windows bloatware without changing system settings.", "Windows Bloatware",
                           "Choose the Windows apps to remove in the Debloat window.", "OPEN DEBLOAT"};
    }

    void texts_follow_the_table()
    {
        QFETCH(QString, before);
        QFETCH(QString, lang);
        QFETCH(QStringList, texts);
        DebloatPage page([] {});
        // Both calls use the dark theme, so the language is the only thing that changes between
        // them.
        page.apply(THEMES().dark, TEXTS().at(before));
        page.apply(THEMES().dark, TEXTS().at(lang));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments. The order matches the texts column: title, subtitle, panel title, panel
        // text, button.
        QCOMPARE((QStringList{page.title->text(), page.subtitle->text(), page.panel_title->text(),
                              page.panel_text->text(), page.open_btn->text()}),
                 texts);
    }

    void theme_by_contents_data()
    {
        QTest::addColumn<int>("table");  // 0: a copy of signature, 1: that copy with one colour changed, 2: dark
        QTest::addColumn<QString>("button");
        // The copy equals signature but lives at another address, so the page must recognise the
        // theme by comparing values, not pointers.
        QTest::newRow("an equal copy of signature") << 0 << "background:#4CFB77;color:#10122A;";
        // With one colour different, the table no longer counts as signature: the button drops the
        // #4CFB77 fill and dark text for #6522D5 with white text.
        QTest::newRow("one colour changed") << 1 << "background:#6522D5;color:#FFFFFF;";
        QTest::newRow("dark") << 2 << "background:#5E6F85;color:#FFFFFF;";
    }

    void theme_by_contents()
    {
        QFETCH(int, table);
        QFETCH(QString, button);
        // Copied by value, so the change below leaves the shared signature table intact for other
        // tests.
        ThemeColors copy = THEMES().signature;
        // The changed colour is not one the button checks look at, so a different button can only
        // come from the theme no longer being recognised.
        if (table == 1)
            copy.muted = "#D7C7F6";
        const ThemeColors& c = table == 2 ? THEMES().dark : copy;
        DebloatPage page([] {});
        page.apply(c, TEXTS().at("eng"));
        QVERIFY(page.open_btn->styleSheet().startsWith("QPushButton{" + button));
        // The hover colour follows the table handed over in all three cases, whether or not it is
        // recognised as signature.
        QVERIFY(page.open_btn->styleSheet().endsWith("QPushButton:hover{background:" + c.border_strong + ";}"));
    }
};

QTEST_MAIN(TestDebloatPage)
#include "test_debloat_page.moc"
