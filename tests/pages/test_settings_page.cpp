// The Settings page on its own: showing a record, the record it hands over, Reset, the status
// line and its colours, and the captions and sheets of a theme and language.

#include "core/fonts.h"
#include "core/json_file.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "pages/settings_page.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/widget_fonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <tuple>

using namespace zaruza;

namespace {

// The JSON literal goes into the record as written, so a row can hand the page missing keys,
// unknown names or values of the wrong type and see how the page copes with them.
Settings record(const char* json) { return Settings(Json::parse(json)); }

// Far from every default, so that a fallback is never mistaken for a kept value.
const char* const kFar = R"({"theme": "signature", "language": "rus", "ui_scale": "large",
    "remember_last_page": false, "last_page": "boost", "gaming_profile": "custom", "auto_game_scan": false})";

// Joins the keys of the checked buttons with commas. One checked button gives its bare key, none
// gives an empty string, and two would give something like "light,dark", so comparing the result
// with a single name also proves that the choice is exclusive.
QString checked_theme(const SettingsPage& page)
{
    QStringList checked;
    for (const auto& [key, button] : page.theme_buttons.items()) {
        if (button->isChecked())
            checked.append(key);
    }
    return checked.join(QLatin1Char(','));
}

// "light copy" has the same colours as the light theme but a different address, which shows where
// the page recognises a theme by identity and where by its values. The copy is static because the
// function returns a reference and the page keeps a pointer to the theme it is given.
const ThemeColors& theme_named(const QString& name)
{
    static const ThemeColors light_copy = THEMES().light;
    return name == u"light copy" ? light_copy : THEMES().at(name);
}

// Builds the whole sheet expected of a plain label. The tests compare it as a string, so the order
// of the declarations and the spacing count as much as the colour.
QString label_sheet(const QString& color)
{
    return QStringLiteral("color:%1; border:none; background:transparent;").arg(color);
}

}  // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own page, so what they share is process-wide state
// such as the UI scale and the language direction; a test that changes those must put them back.
class TestSettingsPage : public QObject {
    Q_OBJECT

private slots:
    // Expected tables for a freshly built page. A name that exists is taken; a missing key, an
    // unknown name and a value that is not a string all end at the light theme and Italian.
    void construction_picks_tables_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::newRow("named") << QByteArray(R"({"theme": "dark", "language": "deu"})") << "dark"
                               << "deu";
        QTest::newRow("missing") << QByteArray("{}") << "light"
                                 << "ita";
        QTest::newRow("unknown") << QByteArray(R"({"theme": "neon", "language": "xx"})") << "light"
                                 << "ita";
        QTest::newRow("wrong types") << QByteArray(R"({"theme": 5, "language": null})") << "light"
                                     << "ita";
    }

    void construction_picks_tables()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // Neither load_values nor apply is called here, so the checks see exactly what the
        // constructor leaves behind.
        SettingsPage page(record(json.constData()));
        QCOMPARE(THEMES().name_of(*page.colors), theme);
        QCOMPARE(TEXTS().code_of(*page.texts), language);
        QCOMPARE(page.status_kind, QStringLiteral("normal"));
        // Both members point to the same label: a status message takes the place of the subtitle
        // under the page title, and there is no separate line to clear.
        QCOMPARE(page.status, page.subtitle);
        QCOMPARE(page.layout(), page.content);
        // the cards' area, then the action row; in the area header, three cards, the stretch
        QCOMPARE(page.content->count(), 2);
        QCOMPARE(page.content->itemAt(0)->widget(), page.cards_area);
        QCOMPARE(page.content->itemAt(1)->layout()->itemAt(0)->widget(), page.reset_btn);
        QCOMPARE(page.content->itemAt(1)->layout()->itemAt(1)->widget(), page.save_btn);
        QCOMPARE(page.cards_area->widget()->layout(), page.cards);
        QCOMPARE(page.cards->count(), 5);
        QCOMPARE(page.cards->itemAt(0)->widget(), page.hero);
        QCOMPARE(page.cards->itemAt(1)->widget(), page.interface_card);
        QCOMPARE(page.cards->itemAt(2)->widget(), page.behavior_card);
        QCOMPARE(page.cards->itemAt(3)->widget(), page.gaming_card);
        QVERIFY(page.cards->itemAt(4)->spacerItem());
        QCOMPARE(page.language_combo->count(), 7);
        // The combo follows the order of LANGUAGE_OPTIONS and stores the code as item data, which
        // is what the page reads back as the selection. The entries carry no icon.
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(page.language_combo->itemData(i).toString(), LANGUAGE_OPTIONS()[i].code);
            QVERIFY(page.language_combo->itemIcon(i).isNull());
        }
        QCOMPARE(page.theme_buttons.size(), 3);
        // The button map is read by position here, so it has to keep the order light, dark,
        // signature rather than sort its keys; sorted, "dark" would come first.
        QCOMPARE(page.theme_buttons.items()[0].first, QStringLiteral("light"));
        QCOMPARE(page.theme_buttons.items()[2].first, QStringLiteral("signature"));
        // Plain text is required of the labels so that a caption or a system message containing
        // angle brackets is shown literally instead of being rendered as markup.
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (!qobject_cast<ThemedCheckIndicator*>(label->parent()))  // the fixed check mark
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    void load_values_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("scan");

        // Each value here differs from its counterpart in kFar, the record the page starts with,
        // so a control that load_values forgot would still show the old value and fail.
        QTest::newRow("full record") << QByteArray(
            R"({"theme": "dark", "language": "deu", "ui_scale": "compact", "remember_last_page": true,
                 "last_page": "gaming", "gaming_profile": "extreme", "auto_game_scan": true})")
                                     << "deu"
                                     << "compact"
                                     << "extreme"
                                     << "dark" << true << true;
        QTest::newRow("missing keys") << QByteArray("{}") << "ita"
                                      << "standard"
                                      << "recommended"
                                      << "light" << true << true;
        // A key that is present but has no matching item ends elsewhere than a missing key. A
        // missing scale gives "standard" and a missing profile "recommended", while "huge" gives
        // "compact" and "turbo" gives "minimal", which is item 0 of its combo.
        QTest::newRow("values without an item")
            << QByteArray(R"({"theme": "neon", "language": "xx", "ui_scale": "huge", "gaming_profile": "turbo"})")
            << "ita"
            << "compact"
            << "minimal"
            << "light" << true << true;
        // Values of another type count as present but unmatched, so the number 1.15 ends at
        // "compact" like an unknown name. The flags are judged by truthiness: the empty string and
        // 0 both uncheck their option.
        QTest::newRow("wrong types") << QByteArray(
            R"({"theme": 5, "language": null, "ui_scale": 1.15, "gaming_profile": ["x"],
                 "remember_last_page": "", "auto_game_scan": 0})")
                                     << "ita"
                                     << "compact"
                                     << "minimal"
                                     << "light" << false << false;
        // A flag that is present but null is not treated as missing. A missing flag means true, as
        // in the "missing keys" row, whereas null and an empty object mean false.
        QTest::newRow("falsy flags") << QByteArray(R"({"remember_last_page": null, "auto_game_scan": {}})") << "ita"
                                     << "standard"
                                     << "recommended"
                                     << "light" << false << false;
        // Emptiness decides, not content: the string "no" is not empty and [0] has one element, so
        // both flags come out true although the word and the number inside suggest otherwise.
        QTest::newRow("truthy flags") << QByteArray(R"({"remember_last_page": "no", "auto_game_scan": [0]})") << "ita"
                                      << "standard"
                                      << "recommended"
                                      << "light" << true << true;
    }

    void load_values()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, language);
        QFETCH(QString, scale);
        QFETCH(QString, profile);
        QFETCH(QString, theme);
        QFETCH(bool, remember);
        QFETCH(bool, scan);

        SettingsPage page(record(kFar));
        // Filling the controls changes their values, and those changes must not be taken for the
        // user pressing Save. The spy is attached before load_values so that a stray signal would
        // be counted.
        QSignalSpy saves(&page, &SettingsPage::save_requested);
        const Settings values = record(json.constData());
        page.load_values(values);
        QCOMPARE(page.language_combo->currentData().toString(), language);
        QCOMPARE(page.scale_combo->currentData().toString(), scale);
        QCOMPARE(page.profile_combo->currentData().toString(), profile);
        QCOMPARE(checked_theme(page), theme);
        QCOMPARE(page.remember_page->isChecked(), remember);
        QCOMPARE(page.auto_scan->isChecked(), scan);
        // The page keeps the loaded record itself, not what the controls made of it, so this must
        // hold even in the rows where a control fell back to another item.
        QVERIFY(page.preferences == values);
        QCOMPARE(saves.count(), 0);
    }

    void values_round_trip_and_reset()
    {
        // The extra key belongs to no control. It is there to prove that values() starts from the
        // loaded record and overwrites the known keys, instead of building a new record that would
        // drop it.
        const char* const full = R"({"theme": "signature", "language": "fra", "ui_scale": "compact",
            "remember_last_page": true, "last_page": "gaming", "gaming_profile": "custom", "auto_game_scan": false,
            "extra": {"kept": [1, 2]}})";
        SettingsPage page(record(full));
        // The page is drawn in light and English while the record says signature and French. The
        // next comparison therefore shows that values() reports the selections and not the theme
        // and language the page happens to be drawn in.
        page.apply(THEMES().light, TEXTS().at(QStringLiteral("eng")));
        QSignalSpy saves(&page, &SettingsPage::save_requested);
        QCOMPARE(page.values().values.dump(), record(full).values.dump());

        // The user's choices reach the record; nothing else is touched and nothing is sent.
        page.theme_buttons.value(QStringLiteral("dark"))->click();
        page.theme_buttons.value(QStringLiteral("dark"))->click();  // a checked button stays checked
        // The combos are set by the stored value, not by the visible caption, so this works
        // whatever language the page currently shows.
        SettingsPage::_set_combo(page.language_combo, QStringLiteral("ara"));
        SettingsPage::_set_combo(page.profile_combo, QStringLiteral("minimal"));
        page.auto_scan->setChecked(true);
        QCOMPARE(checked_theme(page), QStringLiteral("dark"));
        // last_page has no control either and keeps the loaded "gaming", as does the untouched
        // ui_scale with "compact". The comparison is on the dumped text, nested extra object
        // included.
        const Json edited = page.values().values;
        QCOMPARE(edited.dump(),
                 Json::parse(R"({"theme": "dark", "language": "ara", "ui_scale": "compact",
            "remember_last_page": true, "last_page": "gaming", "gaming_profile": "minimal", "auto_game_scan": true,
            "extra": {"kept": [1, 2]}})")
                     .dump());
        // The edits live in the controls until something stores them: preferences still equals the
        // loaded record, while values() already returns the edited one.
        QVERIFY(page.preferences == record(full));
        QCOMPARE(saves.count(), 0);

        // Reset shows the defaults with the loaded last page, in the info colour, and sends nothing.
        page.reset_btn->click();
        // Of the loaded record just last_page is carried over, since it is not a choice the user
        // makes on this page. The extra key is not expected to survive a reset.
        Settings expected = DEFAULT_SETTINGS();
        expected.set("last_page", QStringLiteral("gaming"));
        QCOMPARE(page.values().values.dump(), expected.values.dump());
        QCOMPARE(page.status->text(), QStringLiteral("Default values loaded. Save to apply them."));
        QCOMPARE(page.status_kind, QStringLiteral("info"));
        QCOMPARE(page.status->styleSheet(), label_sheet(THEMES().light.primary));
        QCOMPARE(saves.count(), 0);

        // Without a last page Reset gives "home".
        page.load_values(record(R"({"theme": "dark"})"));
        // Loading a record without last_page replaces the earlier "gaming", so Reset has nothing
        // to carry over and the default remains.
        page.reset_values();
        QCOMPARE(page.values().text("last_page"), QStringLiteral("home"));

        // Save announces itself, then hands over exactly the record of the controls.
        page.save_btn->click();
        // The same spy has been listening since the start of the test, so a count of one also
        // confirms that the earlier clicks, the two resets and the second load sent nothing.
        QCOMPARE(saves.count(), 1);
        QCOMPARE(saves[0][0].value<Settings>().values.dump(), page.values().values.dump());
        // The page cannot know whether the record was stored, so it stops at the "saving" message
        // in the info colour. The receiver of save_requested has to report the outcome, and here
        // nothing but the spy is listening.
        QCOMPARE(page.status->text(), QString::fromUtf16(u"Saving settings…"));
        QCOMPARE(page.status_kind, QStringLiteral("info"));
    }

    void status_colour_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("color");
        QTest::newRow("success light") << "light"
                                       << "success"
                                       << "#00C979";
        QTest::newRow("success dark") << "dark"
                                      << "success"
                                      << "#49F477";
        QTest::newRow("success signature") << "signature"
                                           << "success"
                                           << "#4CFB77";
        QTest::newRow("error light") << "light"
                                     << "error"
                                     << "#D1495B";
        QTest::newRow("error dark") << "dark"
                                    << "error"
                                    << "#FF8B96";
        QTest::newRow("error signature") << "signature"
                                         << "error"
                                         << "#FF8B96";
        // The error colour depends on which theme object is in use, not on its colours: the light
        // theme itself gives #D1495B, while an equal copy at another address gives #FF8B96, the
        // same as the dark and signature themes.
        QTest::newRow("error light copy") << "light copy"
                                          << "error"
                                          << "#FF8B96";
        QTest::newRow("info light") << "light"
                                    << "info"
                                    << "#5D80B6";
        QTest::newRow("info signature") << "signature"
                                        << "info"
                                        << "#6522D5";
        QTest::newRow("normal dark") << "dark"
                                     << "normal"
                                     << "#B7C6D8";
        // A kind the page does not know still yields a colour, and not the error one, which would
        // be #D1495B on this theme.
        QTest::newRow("unknown kind") << "light"
                                      << "warning"
                                      << "#49658D";
    }

    void status_colour()
    {
        QFETCH(QString, theme);
        QFETCH(QString, kind);
        QFETCH(QString, color);
        SettingsPage page(record("{}"));
        page.apply(theme_named(theme), TEXTS().at(QStringLiteral("eng")));
        // The message is wrapped in markup on purpose. Error texts can come from outside the text
        // tables, so the tags must stay visible in the label and must not turn the line bold.
        page.show_status(QStringLiteral("<b>Access denied</b>"), kind);
        QCOMPARE(page.status->text(), QStringLiteral("<b>Access denied</b>"));
        QCOMPARE(page.status->textFormat(), Qt::PlainText);
        QCOMPARE(page.status->styleSheet(), label_sheet(color));
    }

    void apply_keeps_language_and_messages()
    {
        SettingsPage page(record("{}"));
        const TextTable& eng = TEXTS().at(QStringLiteral("eng"));
        page.apply(THEMES().signature, eng);
        QCOMPARE(page.subtitle->text(), eng["settings_subtitle"]);
        QCOMPARE(page.subtitle->styleSheet(), label_sheet(THEMES().signature.muted));

        // No table, or an empty one, keeps English; only the colours change.
        const TextTable empty;
        page.apply(THEMES().dark);
        page.apply(THEMES().dark, &empty);
        // The comparison is by address because the page stores pointers to its tables, not copies.
        // A theme or text table passed to apply therefore has to live as long as the page uses it.
        QCOMPARE(page.texts, &eng);
        QCOMPARE(page.colors, &THEMES().dark);
        QCOMPARE(page.library_btn->text(), QStringLiteral("Manage game library"));

        // A message survives a theme switch and is recoloured.
        page.apply(THEMES().signature, eng);
        page.show_status(eng["settings_saved"], QStringLiteral("success"));
        // The signature theme's success colour comes first, so that the switch to dark below has
        // to move it from #4CFB77 to #49F477 while the words stay the same.
        QCOMPARE(page.status->styleSheet(), label_sheet(QStringLiteral("#4CFB77")));
        page.apply(THEMES().dark, eng);
        QCOMPARE(page.status->text(), QString::fromUtf16(u"✓ Settings saved."));
        QCOMPARE(page.status->styleSheet(), label_sheet(QStringLiteral("#49F477")));

        // A language switch through the header brings the subtitle back.
        page.status_kind = QStringLiteral("normal");
        const TextTable& ita = TEXTS().at(QStringLiteral("ita"));
        page.apply(THEMES().dark, ita);
        QCOMPARE(page.status->text(), ita["settings_subtitle"]);
        QCOMPARE(page.status->styleSheet(), label_sheet(THEMES().dark.muted));
    }

    void selections_survive_recaptioning()
    {
        // None of the four is the value a fallback would give. If apply refilled a combo and lost
        // its selection, the combo would end at another item and the loop would notice.
        SettingsPage page(record(R"({"language": "rus", "ui_scale": "large", "gaming_profile": "custom",
            "theme": "signature"})"));
        for (const QString& code : TextTables::codes()) {
            const TextTable& t = TEXTS().at(code);
            page.apply(THEMES().light, t);
            // The selected language stays "rus" while the page is captioned in one language after
            // another: the choice in the combo and the language of the captions are independent
            // until the record is saved.
            QCOMPARE(page.language_combo->currentData().toString(), QStringLiteral("rus"));
            QCOMPARE(page.scale_combo->currentData().toString(), QStringLiteral("large"));
            QCOMPARE(page.scale_combo->currentText(), t["large_scale"]);
            QCOMPARE(page.profile_combo->currentText(), t["custom"]);
            // "Minimal", "Extreme" and "Signature" are the same words in each language, and a
            // language is listed in its own script, so these captions are compared with literals
            // instead of table entries.
            QCOMPARE(page.profile_combo->itemText(0), QStringLiteral("Minimal"));
            QCOMPARE(page.profile_combo->itemText(2), QStringLiteral("Extreme"));
            QCOMPARE(page.profile_combo->itemData(2).toString(), QStringLiteral("extreme"));
            QCOMPARE(page.language_combo->itemText(5), QString::fromUtf16(u"العربية"));
            QCOMPARE(page.theme_buttons.value(QStringLiteral("signature"))->text(), QStringLiteral("Signature"));
            QCOMPARE(page.theme_buttons.value(QStringLiteral("dark"))->text(), t["dark"]);
            QCOMPARE(checked_theme(page), QStringLiteral("signature"));
        }
    }

    void captions_name_their_items_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("item");  // the item data or the theme name
        QTest::addColumn<QString>("key");  // the text key of its caption; empty for a fixed caption
        QTest::addColumn<QString>("fixed");
        // Each entry fills exactly one of the last two fields, the text key or the fixed caption.
        // The twelve entries are combined with two languages below and give 24 rows.
        const std::tuple<const char*, const char*, const char*, const char*> items[] = {
            {"scale", "compact", "compact_scale", ""},
            {"scale", "standard", "standard_scale", ""},
            {"scale", "large", "large_scale", ""},
            {"profile", "minimal", "", "Minimal"},
            {"profile", "recommended", "recommended", ""},
            {"profile", "extreme", "", "Extreme"},
            {"profile", "custom", "custom", ""},
            {"theme", "light", "light", ""},
            {"theme", "dark", "dark", ""},
            {"theme", "signature", "", "Signature"},
            {"language", "ita", "", "Italiano"},
            {"language", "deu", "", "Deutsch"},
        };
        for (const char* language : {"ita", "eng"}) {
            // The row name is built from the entry, for example "scale compact, ita", so that a
            // failure names the item and the language.
            for (const auto& [control, item, key, fixed] : items)
                QTest::addRow("%s %s, %s", control, item, language)
                    << QString::fromLatin1(language) << QString::fromLatin1(control) << QString::fromLatin1(item)
                    << QString::fromLatin1(key) << QString::fromLatin1(fixed);
        }
    }

    // Each item and theme button shows the caption of its own value: a caption on the wrong
    // item has the user pick one value while reading another.
    void captions_name_their_items()
    {
        QFETCH(QString, language);
        QFETCH(QString, control);
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, fixed);
        SettingsPage page(record(kFar));
        const TextTable& t = TEXTS().at(language);
        page.apply(THEMES().light, t);
        QString caption;
        if (control == u"theme") {
            caption = page.theme_buttons.value(item)->text();
        } else {
            // A row that names neither the scale nor the profile is looked up in the language
            // combo; the theme has been dealt with above because its choices are buttons.
            const QComboBox* combo = control == u"scale" ? page.scale_combo
                : control == u"profile"                  ? page.profile_combo
                                                         : page.language_combo;
            // findData returns -1 when no item stores the value. The check stops the test there
            // with the value in the message, instead of comparing an empty caption.
            const int index = combo->findData(item);
            QVERIFY2(index >= 0, qPrintable(item));
            caption = combo->itemText(index);
        }
        QCOMPARE(caption, key.isEmpty() ? fixed : t[key]);
    }

    void status_lines_in_the_page_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::newRow("reset, Italian") << "ita"
                                        << "reset"
                                        << "defaults_loaded";
        QTest::newRow("save, Italian") << "ita"
                                       << "save"
                                       << "saving";
        QTest::newRow("reset, German") << "deu"
                                       << "reset"
                                       << "defaults_loaded";
        QTest::newRow("save, Russian") << "rus"
                                       << "save"
                                       << "saving";
    }

    // Reset and Save speak the language the page was last given, not the one it was built with.
    void status_lines_in_the_page_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, button);
        QFETCH(QString, key);
        // The page is built in English and no row expects English, so a status line still tied to
        // the language of construction would fail in each row.
        SettingsPage page(record(R"({"language": "eng"})"));
        const TextTable& t = TEXTS().at(language);
        page.apply(THEMES().dark, t);
        (button == u"reset" ? page.reset_btn : page.save_btn)->click();
        QCOMPARE(page.status->text(), t[key]);
        QCOMPARE(page.status_kind, QStringLiteral("info"));
        QCOMPARE(page.status->styleSheet(), label_sheet(THEMES().dark.primary));
    }

    void dark_sheets()
    {
        SettingsPage page(record("{}"));
        page.apply(THEMES().dark, TEXTS().at(QStringLiteral("eng")));
        // The sheets are compared in full, so a change to a colour, a radius or even a space in
        // the page's templates has to be repeated here.
        QCOMPARE(page.interface_card->styleSheet(),
                 QStringLiteral("QFrame { background:#122236; border:1px solid #334D6B; border-radius:9px; }"));
        QCOMPARE(page.profile_label->styleSheet(), label_sheet(QStringLiteral("#F3F7FC")));
        QCOMPARE(page.behavior_hint->styleSheet(), label_sheet(QStringLiteral("#B7C6D8")));
        QCOMPARE(page.scale_combo->styleSheet(),
                 QStringLiteral("QComboBox { background:#111F30; color:#F3F7FC; border:1px solid #334D6B; "
                                "border-radius:7px; padding:4px 8px; } QComboBox:hover { border-color:#46627F; } "
                                "QComboBox QAbstractItemView { background:#122236; color:#F3F7FC; border:1px solid "
                                "#334D6B; selection-background-color:#354A63; }"));
        QCOMPARE(page.theme_buttons.value(QStringLiteral("light"))->styleSheet(),
                 QStringLiteral("QPushButton { background:#111F30; color:#F3F7FC; border:1px solid #334D6B; "
                                "border-radius:7px; } QPushButton:hover { border-color:#46627F; } "
                                "QPushButton:checked { background:#354A63; border-color:#5E6F85; font-weight:700; }"));
        QCOMPARE(page.save_btn->styleSheet(),
                 QStringLiteral("QPushButton { background:#5E6F85; color:#FFFFFF; border:none; border-radius:8px; "
                                "font:700 9pt 'Segoe UI'; }"));
        QCOMPARE(page.reset_btn->styleSheet(),
                 QStringLiteral("QPushButton { background:#111F30; color:#F3F7FC; border:1px solid #334D6B; "
                                "border-radius:8px; } QPushButton:hover { border-color:#46627F; }"));
        // The library button has no look of its own: it must carry the same sheet as Reset, so the
        // two change together.
        QCOMPARE(page.library_btn->styleSheet(), page.reset_btn->styleSheet());
        // The option marks take the ring colour on the dark theme.
        QVERIFY(page.auto_scan->check->styleSheet().contains(
            QStringLiteral("background:#354A63; border:1px solid #46627F")));
        QVERIFY(page.auto_scan->check->mark()->styleSheet().contains(QStringLiteral("color:#B7D7F5")));
        // The option's label writes its declarations in another order than the page's own labels,
        // with the background before the border, so label_sheet cannot be used for this
        // comparison.
        QCOMPARE(page.remember_page->label->styleSheet(),
                 QStringLiteral("color:#F3F7FC; background:transparent; border:none;"));
    }

    void accents_by_identity_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("save");
        QTest::newRow("light") << "light"
                               << "#5D80B6"
                               << "background:#5D80B6; color:#FFFFFF;";
        QTest::newRow("signature") << "signature"
                                   << "#4CFB77"
                                   << "background:#4CFB77; color:#10122A;";
        // Unlike the error colour, the accents of an equal copy match those of the light theme, so
        // a theme the page does not recognise by address still gets a mark and a Save button in
        // its own colours.
        QTest::newRow("light copy") << "light copy"
                                    << "#5D80B6"
                                    << "background:#5D80B6; color:#FFFFFF;";
    }

    void accents_by_identity()
    {
        QFETCH(QString, theme);
        QFETCH(QString, mark);
        QFETCH(QString, save);
        SettingsPage page(record("{}"));
        page.apply(theme_named(theme), TEXTS().at(QStringLiteral("eng")));
        // The signature mark is #4CFB77, the green of its success line, and not #6522D5, its info
        // colour, so the accent cannot simply be read from the same field for each theme.
        QVERIFY(page.remember_page->check->mark()->styleSheet().contains(QStringLiteral("color:") + mark));
        QVERIFY2(page.save_btn->styleSheet().contains(save), qPrintable(page.save_btn->styleSheet()));
    }

    // The titles must sit on the right in a right-to-left layout even when their words are Latin,
    // as "Gaming Mode" is in the Arabic table. AlignAbsolute is part of the expectation because Qt
    // otherwise mirrors left and right in such a layout; the mask drops the vertical bits.
    void latin_titles_on_the_leading_edge()
    {
        SettingsPage page(record("{}"));
        page.setLayoutDirection(Qt::RightToLeft);
        page.apply(THEMES().light, TEXTS().at(QStringLiteral("ara")));
        QCOMPARE(page.gaming_title->text(), QStringLiteral("Gaming Mode"));
        for (const QLabel* label : {page.title, page.interface_title, page.behavior_title, page.gaming_title})
            QCOMPARE(int(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute)),
                     int(Qt::AlignRight | Qt::AlignAbsolute));
    }

    void save_font_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("font");
        // The size follows from the 9 pt of the standard scale: 9 × 0.9 = 8.1 for compact and 9 ×
        // 1.15 = 10.35 for large. Arabic keeps the size and changes the family.
        QTest::newRow("compact") << "compact"
                                 << "eng"
                                 << "font:700 8.1pt 'Segoe UI';";
        QTest::newRow("large") << "large"
                               << "eng"
                               << "font:700 10.35pt 'Segoe UI';";
        QTest::newRow("arabic") << "standard"
                                << "ara"
                                << "font:700 9pt 'Cairo';";
    }

    void save_font()
    {
        QFETCH(QString, scale);
        QFETCH(QString, language);
        QFETCH(QString, font);
        // The scale and the language are process-wide and the font is worked out from them, so
        // both are set before the page is built and styled.
        set_ui_scale_mode(scale);
        apply_language_direction(language);
        SettingsPage page(record("{}"));
        page.apply(THEMES().light, TEXTS().at(language));
        // The sheet is copied and the standard state restored before the check. A failing QVERIFY2
        // returns at once, so a restore placed after it would be skipped and the following tests
        // would run at the wrong scale or direction.
        const QString sheet = page.save_btn->styleSheet();
        set_ui_scale_mode(QStringLiteral("standard"));
        apply_language_direction(QStringLiteral("eng"));
        QVERIFY2(sheet.contains(font), qPrintable(sheet));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included
// afterwards because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
