// The debloat window: construction, presets and manual ticks, docking, hiding, and its
// theming and captions per theme, language and scale.

#include "debloat_test_support.h"

#include "core/docking.h"
#include "core/texts.h"
#include "core/themes.h"
#include "debloat/debloat_check_row.h"
#include "debloat/debloat_window.h"
#include "platform/testing/fake_platform_builder.h"
#include "widgets/themed_check_indicator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace zaruza;

namespace {

// Drives a real DebloatWindow under a fake platform and checks what a user would see: ticks,
// captions, style sheets, size and position. Each test builds an owner widget with a theme and a
// language, creates the window on it, acts through mouse clicks or apply_theme, then reads the
// widgets back. These lookup helpers find buttons and rows by key, and ticked() gives the tick
// state to hold against the window's own set. The platform scope lasts for the whole run, while
// the owner and the UI scale are reset after each test so that nothing leaks into the next.
QPushButton* preset(const DebloatWindow& w, const QString& key)
{
    for (const auto& [name, button] : w.preset_buttons)
        if (name == key)
            return button;
    return nullptr;
}

// Linear search by app key, without the + or - that the step lists put in front. An unknown key
// gives nullptr, which the callers dereference unchecked, so a key used in a test must exist in
// the window.
DebloatCheckRow* row(const DebloatWindow& w, const QString& key)
{
    for (const auto& [name, r] : w.checks)
        if (name == key)
            return r;
    return nullptr;
}

// Built from the rows' own state and not from _selected_keys, so that comparing the two shows
// whether the window's record and its visible ticks agree.
QSet<QString> ticked(const DebloatWindow& w)
{
    QSet<QString> keys;
    for (const auto& [name, r] : w.checks)
        if (r->isChecked())
            keys.insert(name);
    return keys;
}

}  // namespace

// One object serves all tests, so its members are shared state. They are destroyed in reverse
// order: the owner goes first, then the platform scope, then the builder and the folder.
class TestDebloatWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    platform::testing::FakePlatformBuilder fakes;
    std::unique_ptr<platform::ScopedPlatform> scope;
    std::unique_ptr<QWidget> owner;

    // The window becomes a child of the owner, yet the caller holds it in a unique_ptr. It must
    // therefore die before the owner, or it would be deleted twice; a local in the test does,
    // since cleanup() resets the owner after the test function has returned. Call this once per
    // test, because a second call deletes the first owner together with its window.
    std::unique_ptr<DebloatWindow> make(const QString& theme = "light", const QString& lang = "eng")
    {
        owner.reset(debloat_test::make_owner(theme, lang));
        auto window = std::make_unique<DebloatWindow>(owner.get());
        return window;
    }

private slots:
    // Qt Test runs this once before the first test. The platform has to be in place before any
    // window is built, and the scope stays alive until the test object itself is destroyed.
    void initTestCase()
    {
        QVERIFY(debloat_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    // Runs after every test and every data row, also after a failed one. Without it the last scale
    // of sizes_per_scale would carry over into light_sheets_are_exact, which expects the standard
    // 10pt and 16px.
    void cleanup()
    {
        set_ui_scale_mode("standard");
        owner.reset();
    }

    void a_new_window()
    {
        // Dark and English both differ from the light and Italian fallback, so these values can
        // only match if they were read from the owner.
        auto w = make("dark", "eng");
        QCOMPARE(w->owner, owner.get());
        QCOMPARE(w->parent(), owner.get());
        QCOMPARE(w->theme, QStringLiteral("dark"));
        QCOMPARE(w->lang, QStringLiteral("eng"));
        QCOMPARE(w->windowTitle(), QStringLiteral("ZARUZA — DEBLOAT"));
        QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->testAttribute(Qt::WA_TranslucentBackground));
        // The window is owned by a unique_ptr and closing merely hides it; deletion on close would
        // leave that pointer dangling.
        QVERIFY(!w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w->centralWidget()->objectName(), QStringLiteral("debloatRoot"));
        QVERIFY(preset(*w, "custom")->isChecked());
        QVERIFY(ticked(*w).isEmpty());
        QVERIFY(w->_selected_keys.isEmpty());
        QCOMPARE(w->count->text(), QStringLiteral("0 apps selected for removal"));
        QCOMPARE(w->count->textFormat(), Qt::PlainText);
        // Key and caption are joined into one string, so a single comparison covers the order of
        // the buttons, their keys and their texts.
        QStringList order;
        for (const auto& [name, button] : w->preset_buttons)
            order << name + "=" + button->text();
        QCOMPARE(order,
                 (QStringList{"minimal=Minimal", "recommended=Recommended", "extreme=Extreme", "custom=Custom"}));
        // Row No. n sits at grid row (n - 1) div 3, column (n - 1) mod 3.
        QCOMPARE(w->checks.size(), 57);
        // Index 4 is expected at row 1, column 1, index 41 at row 13, column 2, and the last
        // index, 56, at row 18, column 2, which fills the nineteenth row of three. The -1 start
        // values match no expected cell, so a row that is absent from the grid fails.
        for (int i : {0, 4, 41, 56}) {
            int r = -1, c = -1, rs = 0, cs = 0;
            w->grid->getItemPosition(w->grid->indexOf(w->checks[i].second), &r, &c, &rs, &cs);
            QCOMPARE(QPoint(c, r), QPoint(i % 3, i / 3));
            QCOMPARE(w->checks[i].second->label->text(), DebloatWindow::APPS[i].label);
        }
    }

    // An owner that names no known theme or language, or no owner at all: light and Italian.
    void unknown_owner_settings_fall_back_data()
    {
        QTest::addColumn<bool>("with_owner");
        QTest::newRow("unknown names") << true;
        QTest::newRow("no owner") << false;
    }
    void unknown_owner_settings_fall_back()
    {
        QFETCH(bool, with_owner);
        if (with_owner)
            owner.reset(debloat_test::make_owner("purple", "klingon"));
        // A stack object may have a heap parent here because it is destroyed on return, which
        // takes it off the owner's child list before cleanup() deletes the owner.
        DebloatWindow w(with_owner ? owner.get() : nullptr);
        QCOMPARE(w.theme, QStringLiteral("light"));
        QCOMPARE(w.lang, QStringLiteral("ita"));
        QCOMPARE(w.count->text(), QStringLiteral("0 app selezionate per la rimozione"));
        QVERIFY(w.styleSheet().contains("QWidget#debloatRoot{background:" + THEMES().light.window + ";"));
    }

    void presets_and_manual_ticks_data()
    {
        QTest::addColumn<QStringList>("steps");  // a preset key, or +key / -key for a click on a row
        QTest::addColumn<int>("count");
        // The preset button expected to be checked after the last step, which need not be the one
        // clicked last: a manual tick moves it to custom.
        QTest::addColumn<QString>("checked");

        QTest::newRow("minimal") << QStringList{"minimal"} << 6 << "minimal";
        QTest::newRow("recommended") << QStringList{"recommended"} << 32 << "recommended";
        QTest::newRow("extreme") << QStringList{"extreme"} << 41 << "extreme";
        QTest::newRow("a tick after recommended") << QStringList{"recommended", "+photos"} << 33 << "custom";
        QTest::newRow("recommended again")
            << QStringList{"recommended", "+photos", "recommended"} << 32 << "recommended";
        QTest::newRow("an untick after extreme") << QStringList{"extreme", "-onenote"} << 40 << "custom";
        QTest::newRow("extreme restores it") << QStringList{"extreme", "-onenote", "extreme"} << 41 << "extreme";
        QTest::newRow("custom changes no tick") << QStringList{"recommended", "custom"} << 32 << "custom";
        // A preset replaces the ticks instead of adding to them, so 41 drops to 6.
        QTest::newRow("minimal after extreme") << QStringList{"extreme", "minimal"} << 6 << "minimal";
        QTest::newRow("the checked preset again") << QStringList{"minimal", "minimal"} << 6 << "minimal";
        // The ticks end up equal to the minimal set again, yet custom stays checked: a manual
        // change is not matched back to a preset.
        QTest::newRow("tick and untick") << QStringList{"minimal", "+todos", "-todos"} << 6 << "custom";
    }

    void presets_and_manual_ticks()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, count);
        QFETCH(QString, checked);
        auto w = make();
        w->show();
        for (const QString& step : steps) {
            if (step.startsWith('+') || step.startsWith('-')) {
                DebloatCheckRow* r = row(*w, step.mid(1));
                // A click toggles, so the sign is valid for one starting state: + needs an
                // unticked row and - a ticked one. For "+photos" the expected state before the
                // click is false. This catches a wrong step before it flips the row the other way.
                QCOMPARE(r->isChecked(), step.startsWith('-'));
                QTest::mouseClick(r->label, Qt::LeftButton);
            } else {
                QTest::mouseClick(preset(*w, step), Qt::LeftButton);
            }
        }
        // Both views of the choice must agree before the count and the preset set are checked
        // against one of them.
        QCOMPARE(ticked(*w), w->_selected_keys);
        QCOMPARE(int(w->_selected_keys.size()), count);
        QCOMPARE(w->count->text(), QStringLiteral("%1 apps selected for removal").arg(count));
        // Custom has no fixed set and gives nullptr; those rows are checked by count alone. Any
        // other name in the checked column would also end up here.
        const QSet<QString>* applied = checked == "minimal" ? &DebloatWindow::MINIMAL
            : checked == "recommended"                      ? &DebloatWindow::RECOMMENDED
            : checked == "extreme"                          ? &DebloatWindow::EXTREME
                                                            : nullptr;
        if (applied)
            QCOMPARE(w->_selected_keys, *applied);
        for (const auto& [name, button] : w->preset_buttons) {
            QCOMPARE(button->isChecked(), name == checked);
            // The style sheet picks out the chosen button through [active='true'], so this
            // property has to follow the checked state or the highlight would sit on the wrong
            // button.
            QCOMPARE(button->property("active").toBool(), name == checked);
        }
        QVERIFY(!w->_applying_preset);
        // The class constants stay what they were.
        QCOMPARE(DebloatWindow::RECOMMENDED.size(), 32);
    }

    // Recommended ticks 32 apps and the click on paint adds one, which gives 33 and moves the
    // choice to custom. That state must survive closing, a theme and language change while hidden,
    // and showing again.
    void closing_hides_and_keeps_the_choice()
    {
        auto w = make();
        w->show();
        QTest::mouseClick(preset(*w, "recommended"), Qt::LeftButton);
        QTest::mouseClick(row(*w, "paint")->label, Qt::LeftButton);
        const QSet<QString> before = w->_selected_keys;
        QTest::mouseClick(w->close_btn, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        owner->move(120, 80);  // a hidden window does not follow
        w->apply_theme("signature", "ita");
        w->show();
        QCOMPARE(w->_selected_keys, before);
        QCOMPARE(ticked(*w), before);
        QVERIFY(preset(*w, "custom")->isChecked());
        QCOMPARE(w->count->text(), QStringLiteral("33 app selezionate per la rimozione"));
        // The expected place is worked out from the owner's geometry after the move, so a position
        // kept from before the close would not match; showing has to dock the window again.
        QCOMPARE(w->pos(), dock_position(owner->frameGeometry(), owner->screen()->availableGeometry(), w->width()));
    }

    void sizes_per_scale_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("square");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QString>("strip_font");
        QTest::addColumn<QString>("close_font");

        // The compact and large figures equal the standard ones times 0.9 and 1.15, with pixels
        // rounded: 761 gives 684.9, so 685, and 875.15, so 875. Point sizes keep their fraction,
        // hence 11.5pt, while 16px becomes 14px and 18px.
        QTest::newRow("compact") << "compact" << QSize(684, 685) << 16 << 6 << "9pt"
                                 << "14px";
        QTest::newRow("standard") << "standard" << QSize(760, 761) << 18 << 7 << "10pt"
                                  << "16px";
        QTest::newRow("large") << "large" << QSize(874, 875) << 21 << 8 << "11.5pt"
                               << "18px";
    }

    void sizes_per_scale()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        QFETCH(int, square);
        QFETCH(int, spacing);
        QFETCH(QString, strip_font);
        QFETCH(QString, close_font);
        // Set before the window is built, so that construction already uses the tested scale;
        // cleanup() puts the standard one back.
        set_ui_scale_mode(mode);
        auto w = make();
        w->show();
        QCOMPARE(w->size(), size);
        QCOMPARE(w->minimumSize(), size);
        DebloatCheckRow* r = w->checks.first().second;
        QCOMPARE(r->indicator->size(), QSize(square, square));
        QCOMPARE(r->layout()->spacing(), spacing);
        // The mark keeps 18 by 18 in every mode while the indicator goes from 16 to 21, so it must
        // not be scaled along with it.
        QCOMPARE(r->indicator->mark()->geometry(), QRect(0, 0, 18, 18));
        QCOMPARE(w->strip->size(), QSize(ui_px(130), ui_px(40)));
        QCOMPARE(w->close_btn->size(), QSize(ui_px(28), ui_px(28)));
        QVERIFY(w->strip->styleSheet().contains("font:700 " + strip_font + " 'Segoe UI';"));
        QVERIFY(w->close_btn->styleSheet().contains("font:700 " + close_font + " 'Segoe UI';"));
        // Docked beside the owner, by the shared rule.
        QCOMPARE(w->pos(), dock_position(owner->frameGeometry(), owner->screen()->availableGeometry(), w->width()));
    }

    void accents_per_theme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("handle");
        // A piece of style sheet rather than one colour: background and text colour joined, so
        // that the check can splice it in right after "background:".
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("glyph");

        QTest::newRow("light") << "light"
                               << "#5D80B6"
                               << "#5D80B6"
                               << "#5D80B6;color:#FFFFFF"
                               << "#425A7C";
        QTest::newRow("dark") << "dark"
                              << "#B7D7F5"
                              << "#B7D7F5"
                              << "#5E6F85;color:#FFFFFF"
                              << "#D5E0EC";
        // Here the tick mark and the scroll handle have different colours, which is why they are
        // separate columns although light and dark use one value for both.
        QTest::newRow("signature") << "signature"
                                   << "#4CFB77"
                                   << "#6522D5"
                                   << "#4CFB77;color:#10122A"
                                   << "#4CFB77";
    }

    void accents_per_theme()
    {
        QFETCH(QString, theme);
        QFETCH(QString, mark);
        QFETCH(QString, handle);
        QFETCH(QString, strip);
        QFETCH(QString, glyph);
        // Built in light and then switched, so the dark and signature rows prove that apply_theme
        // restyles widgets that already exist.
        auto w = make("light", "eng");
        w->apply_theme(theme, "eng");
        QCOMPARE(w->theme, theme);
        const ThemeColors& c = THEMES().at(theme);
        for (const auto& [name, r] : w->checks) {
            QVERIFY(r->indicator->mark()->styleSheet().contains("color:" + mark + ";"));
            QVERIFY(r->indicator->styleSheet().contains("background:" + c.primary_soft + ";"));
            QVERIFY(r->indicator->styleSheet().contains("border:1px solid " + c.border_strong + ";"));
        }
        QVERIFY(w->scroll->styleSheet().contains("border-radius:3px;background:" + handle + ";}"));
        // Matching from the start pins the normal state; a colour that appeared only in the later
        // hover rule would not pass.
        QVERIFY(w->strip->styleSheet().startsWith("QPushButton{background:" + strip + ";"));
        QVERIFY(w->close_btn->styleSheet().startsWith("QPushButton{background:transparent;color:" + glyph + ";"));
        QVERIFY(w->styleSheet().contains("QWidget#debloatRoot{background:" + c.window + ";"));
    }

    void light_sheets_are_exact()
    {
        // Starting from another theme and language makes any colour left behind by the switch show
        // up as a difference. The comparisons are whole strings, so a changed space or rule order
        // fails too.
        auto w = make("signature", "ita");
        w->apply_theme("light", "eng");
        QCOMPARE(
            w->styleSheet(),
            QStringLiteral("QMainWindow{background:transparent;border:none;} "
                           "QWidget#debloatRoot{background:#F6FAFE;border:none;border-radius:12px;} "
                           "QWidget{font-family:'Segoe UI';} "
                           "QScrollArea{background:#F9FCFF;border:1px solid #D8E6F3;border-radius:9px;} "
                           "QScrollArea > QWidget > QWidget{background:#F9FCFF;} "
                           "QPushButton{background:#F9FCFF;color:#10284B;border:1px solid #D8E6F3;border-radius:7px;"
                           "padding:4px 9px;} "
                           "QPushButton:hover{border-color:#C9DBEB;} "
                           "QPushButton[active='true']{background:#D9EAFB;border-color:#5D80B6;font-weight:700;}"));
        QCOMPARE(w->checks.first().second->styleSheet(),
                 QStringLiteral("QFrame{background:transparent;border:none;} "
                                "QLabel{color:#10284B;background:transparent;border:none;}"));
        QCOMPARE(w->title->styleSheet(), QStringLiteral("color:#10284B;background:transparent;border:none;"));
        QCOMPARE(w->notice->styleSheet(), QStringLiteral("color:#49658D;background:transparent;border:none;"));
        QCOMPARE(w->count->styleSheet(), QStringLiteral("color:#49658D;background:transparent;border:none;"));
        QCOMPARE(
            w->scroll->styleSheet(),
            QStringLiteral("QScrollArea{background:#F9FCFF;border:1px solid #D8E6F3;border-radius:9px;} "
                           "QScrollBar:vertical{width:7px;background:transparent;margin:0;} "
                           "QScrollBar::handle:vertical{min-height:24px;border-radius:3px;background:#5D80B6;} "
                           "QScrollBar::handle:vertical:hover{background:#C9DBEB;} "
                           "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;"
                           "background:transparent;} "
                           "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
        QCOMPARE(w->strip->styleSheet(),
                 QStringLiteral("QPushButton{background:#5D80B6;color:#FFFFFF;border:none;border-radius:8px;"
                                "font:700 10pt 'Segoe UI';} QPushButton:hover{background:#C9DBEB;}"));
        QCOMPARE(w->close_btn->styleSheet(),
                 QStringLiteral("QPushButton{background:transparent;color:#425A7C;border:none;"
                                "font:700 16px 'Segoe UI';} QPushButton:hover{background:#D9EAFB;color:#425A7C;}"));
    }

    void captions_follow_the_language()
    {
        auto w = make("light", "eng");
        w->show();
        QTest::mouseClick(preset(*w, "extreme"), Qt::LeftButton);
        w->apply_theme("dark", "ita");
        // Debloat, Minimal and Extreme read the same in both languages; Consigliato and
        // Personalizzato are the captions that show the switch took place. App names such as
        // Microsoft To Do are not translated.
        QCOMPARE(w->title->text(), QStringLiteral("Debloat"));
        QCOMPARE(preset(*w, "minimal")->text(), QStringLiteral("Minimal"));
        QCOMPARE(preset(*w, "recommended")->text(), QStringLiteral("Consigliato"));
        QCOMPARE(preset(*w, "extreme")->text(), QStringLiteral("Extreme"));
        QCOMPARE(preset(*w, "custom")->text(), QStringLiteral("Personalizzato"));
        QCOMPARE(w->count->text(), QStringLiteral("41 app selezionate per la rimozione"));
        QCOMPARE(row(*w, "todos")->label->text(), QStringLiteral("Microsoft To Do"));
        // The checked preset keeps its look under the new theme; nothing else changed.
        QVERIFY(preset(*w, "extreme")->property("active").toBool());
        QCOMPARE(int(w->_selected_keys.size()), 41);

        // The page contract names the theme and language by their tables.
        w->apply(THEMES().signature, TEXTS().at("eng"));
        QCOMPARE(w->theme, QStringLiteral("signature"));
        QCOMPARE(w->lang, QStringLiteral("eng"));

        // Arabic: the window sheet carries the family current for it.
        set_ui_font_family("Cairo");
        // The family has to be set before this call, because the sheets are written with the one
        // current at that moment.
        w->apply_theme("light", "ara");
        // Put back before the checks, since a failing QVERIFY returns at once and would leave
        // Cairo set for later tests. The sheets already written keep Cairo.
        set_ui_font_family("Segoe UI");
        QVERIFY(w->styleSheet().contains("QWidget{font-family:'Cairo';}"));
        QVERIFY(w->strip->styleSheet().contains("pt 'Cairo';}"));
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDebloatWindow)
#include "test_debloat_window.moc"
