/*
 * Checks the theme and language buttons of the header by the pixels of their icons, their checked
 * state and the menu they own. Both buttons start without an icon and get their look from apply(),
 * which may be called again and again. For the language button each apply() also builds a new
 * menu, and the old one is released later through the event loop, because the call may come from
 * an entry of that very menu. The tests therefore flush or wait for deferred deletions before they
 * count menus.
 */
#include "../tools/patience.h"
#include "kit_asset_fixture.h"

#include "core/texts.h"
#include "core/themes.h"
#include "widgets/language_button.h"
#include "widgets/theme_button.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>

using namespace zaruza;

namespace {

// Gives the colour of the middle pixel as an upper-case hex name, which is why the theme's own
// value is upper-cased before the comparison.
QString icon_centre(const QIcon& icon) { return kit_fixture::centre_name(icon.pixmap(QSize(32, 32))); }

// The flag on the 50 x 30 face sits in (7, 7, 23, 15).
QString face_flag(const QToolButton& button)
{
    // The middle of that rectangle is (7 + 23 / 2, 7 + 15 / 2) = (18.5, 14.5), which lies in pixel
    // (18, 14).
    return kit_fixture::pixel_name(button.icon().pixmap(QSize(50, 30)).toImage(), 18, 14);
}

// A replaced menu stays a child of the button until its deletion is carried out, so it is still
// counted here before release_deferred().
int direct_menus(const QObject& owner)
{
    return int(owner.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size());
}

// Carries out pending deleteLater() calls at once; without a running event loop they would stay
// queued.
void release_deferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class TestHeaderButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { assets = std::make_unique<kit_fixture::Assets>(); }

    void theme_button_before_apply()
    {
        ThemeButton button(QStringLiteral("dark"));
        QVERIFY(button.isCheckable());
        QCOMPARE(button.size(), QSize(31, 32));
        QVERIFY(button.icon().isNull());
        QVERIFY(button.styleSheet().isEmpty());
    }

    void theme_button_icon_colour_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("key");
        // Only the signature button turns green, and only while selected. The other rows, selected
        // or not, expect the plain icon colour.
        QTest::newRow("signature selected") << "signature"
                                            << "signature" << true << "green";
        QTest::newRow("signature not selected") << "signature"
                                                << "signature" << false << "icon";
        QTest::newRow("sun selected on signature") << "light"
                                                   << "signature" << true << "icon";
        QTest::newRow("sun selected on light") << "light"
                                               << "light" << true << "icon";
        QTest::newRow("moon selected on dark") << "dark"
                                               << "dark" << true << "icon";
        QTest::newRow("moon on light") << "dark"
                                       << "light" << false << "icon";
        QTest::newRow("lightning on dark") << "signature"
                                           << "dark" << false << "icon";
    }

    void theme_button_icon_colour()
    {
        QFETCH(QString, kind);
        QFETCH(QString, theme);
        QFETCH(bool, selected);
        QFETCH(QString, key);
        const ThemeColors& colors = THEMES().at(theme);

        ThemeButton button(kind);
        button.setChecked(!selected);  // as a click would have left it
        QVERIFY(button.apply(colors, selected));
        QCOMPARE(icon_centre(button.icon()), colors[key].toUpper());
        QCOMPARE(button.iconSize(), QSize(18, 18));
        QCOMPARE(button.isChecked(), selected);
        QVERIFY(button.styleSheet().contains(colors.panel));
        QVERIFY(button.styleSheet().contains(colors.border_strong));
    }

    void theme_button_unknown_kind_changes_nothing()
    {
        ThemeButton button(QStringLiteral("sepia"));
        button.setChecked(true);
        // The button is checked and the call asks for unchecked, so a refused kind must be noticed
        // before the checked state is touched.
        QVERIFY(!button.apply(THEMES().light, false));
        QVERIFY(button.icon().isNull());
        QVERIFY(button.isChecked());
        QVERIFY(button.styleSheet().isEmpty());
    }

    void language_button_before_apply()
    {
        LanguageButton button;
        QCOMPARE(button.lang, QStringLiteral("ita"));
        QCOMPARE(button.size(), QSize(50, 30));
        QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
        QVERIFY(button.icon().isNull());
        QVERIFY(!button.m_menu);
        QVERIFY(!button.menu());
    }

    void language_menu_lists_seven_languages_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("flag");
        QTest::newRow("arabic") << "ara"
                                << "ara";
        QTest::newRow("german") << "deu"
                                << "deu";
        // An unknown code falls back to the English flag, yet lang keeps the code exactly as
        // given. The next row expects the same of a code with path parts.
        QTest::newRow("unknown code") << "xyz"
                                      << "eng";
        QTest::newRow("path-like code") << "../../etc"
                                        << "eng";
    }

    void language_menu_lists_seven_languages()
    {
        QFETCH(QString, lang);
        QFETCH(QString, flag);

        LanguageButton button;
        QStringList called;
        button.apply(THEMES().dark, lang, [&](const QString& code) { called << code; });
        QCOMPARE(button.lang, lang);
        QCOMPARE(face_flag(button), kit_fixture::flag_color(flag));
        QCOMPARE(button.iconSize(), QSize(50, 30));
        QVERIFY(button.m_menu);
        QCOMPARE(button.menu(), button.m_menu.data());
        // The button is the menu's parent, so a menu still in place is deleted along with it.
        QCOMPARE(button.m_menu->parent(), &button);

        const QList<QAction*> actions = button.m_menu->actions();
        const QList<LanguageOption>& options = LANGUAGE_OPTIONS();
        QCOMPARE(actions.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(actions[i]->text(), options[i].native_name);
            QVERIFY(!actions[i]->isCheckable());
            QCOMPARE(kit_fixture::centre_name(actions[i]->icon().pixmap(QSize(28, 20))),
                     kit_fixture::flag_color(options[i].code));
            // Triggers the entry without opening the menu. This callback only records the code and
            // does not apply again, so the menu and the pointers in actions stay valid through the
            // loop.
            actions[i]->trigger();
        }
        QCOMPARE(called, QStringList({"ita", "eng", "spa", "fra", "deu", "ara", "rus"}));
    }

    void reapply_from_inside_the_delivery()
    {
        LanguageButton button;
        // Declared empty first, because the lambda assigned below passes the function on to
        // apply() and so has to capture it by reference.
        LanguageButton::Callback set_lang;
        QStringList called;
        set_lang = [&](const QString& code) {
            called << code;
            button.apply(THEMES().signature, code, set_lang);  // what the window's switch does
        };
        button.apply(THEMES().light, QStringLiteral("ita"), set_lang);
        QPointer<QMenu> first = button.m_menu;

        // Counting from 0, entry 5 is "ara" in the order ita, eng, spa, fra, deu, ara, rus.
        first->actions().at(5)->trigger();
        QVERIFY(first);  // still delivering when the rebuild happened, so not yet released
        QVERIFY(button.m_menu != first);
        QCOMPARE(button.lang, QStringLiteral("ara"));
        release_deferred();
        QVERIFY(!first);

        // The same through the menu the button really opens, whose own event loop is running
        // while the entry calls back.
        QPointer<QMenu> shown = button.m_menu;
        // showMenu() blocks until the menu closes, so the key press is queued beforehand and runs
        // inside the menu's own loop. With shown as its context, the timer is dropped if that menu
        // dies first.
        QTimer::singleShot(0, shown, [&] {
            QMenu* menu = button.m_menu;
            QVERIFY(menu && menu->isVisible());
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        button.showMenu();
        QCOMPARE(called, QStringList({"ara", "eng"}));
        QCOMPARE(button.lang, QStringLiteral("eng"));
        // The old menu is released by a later turn of the event loop, hence a wait instead of a
        // direct check.
        TRY_VERIFY(!shown);
        QCOMPARE(direct_menus(button), 1);
    }

    void repeated_applies_keep_one_menu()
    {
        LanguageButton button;
        const QStringList& codes = TextTables::codes();
        for (int i = 0; i < 200; ++i)
            button.apply(i % 2 ? THEMES().dark : THEMES().light, codes[i % codes.size()], [](const QString&) {});
        // Flushes the menus replaced along the way, so the count shows whether exactly one is left
        // after 200 applies.
        release_deferred();
        QCOMPARE(direct_menus(button), 1);
        QCOMPARE(button.menu(), button.m_menu.data());
        QCOMPARE(button.m_menu->actions().size(), 7);
    }

private:
    std::unique_ptr<kit_fixture::Assets> assets;
};

QTEST_MAIN(TestHeaderButtons)
#include "test_header_buttons.moc"
