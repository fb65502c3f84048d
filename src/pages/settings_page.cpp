/*
 * Builds a scrolling column of setting cards above a fixed row of two buttons, and translates
 * between a settings record and the controls. The constructor picks a theme and a language, builds
 * the controls and then loads the record into them; apply later replaces captions and sets the
 * colours. Values travel by item data and button name, not by caption, so a change of language
 * leaves the choices alone. A save emits the record read from the controls, and the subtitle label
 * doubles as the status line, with status_kind deciding its colour and whether apply may overwrite
 * it.
 */
#include "pages/settings_page.h"

#include "core/json_file.h"
#include "core/ui_scale.h"
#include "pages/page_sheets.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/scroll_sheets.h"
#include "widgets/style_sheet.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/widget_fonts.h"
#include "widgets/zaruza_combo_box.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zaruza {

namespace {

// The kinds of status line. Any other text gets the muted colour, as normal does, but only normal
// lets apply put the subtitle back.
const QString kNormal = QStringLiteral("normal");
const QString kInfo = QStringLiteral("info");
const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");

// The value of a choice key for a combo: the default when the key is missing, the text when
// it is a string, and an empty text (which no item carries) for any other value.
QString choice_value(const Settings& values, const char* key, const QString& missing)
{
    if (!values.contains(key))
        return missing;
    const Json& value = values.values[key];
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// A missing key counts as true, so both check options are on for a record that lacks them. A
// present value goes through json_truthy and need not be a boolean.
bool flag_value(const Settings& values, const char* key)
{
    return !values.contains(key) || json_truthy(values.values[key]);
}

QLabel* add_label(QVBoxLayout* layout, const QString& text, const QFont& font, bool wrap = false)
{
    QLabel* label = plain_label(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    // The layout is already installed on a card, so adding the label also makes the card its
    // parent and owner.
    layout->addWidget(label);
    return label;
}

// Hands the new card's inner layout back through the reference, so the caller's next add_label or
// add_combo call fills this card.
QFrame* add_card(QVBoxLayout* root, QVBoxLayout*& layout, const QMargins& margins, int spacing)
{
    auto* card = new QFrame;
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    root->addWidget(card);
    return card;
}

// Each pair is the caption and the stored value. Loading and saving match on the value, which
// leaves apply free to change the caption.
ZaruzaComboBox* add_combo(QVBoxLayout* layout, std::initializer_list<std::pair<QString, QString>> items)
{
    auto* combo = new ZaruzaComboBox;
    combo->setFixedHeight(32);
    for (const auto& [text, data] : items)
        combo->addItem(text, data);
    layout->addWidget(combo);
    return combo;
}

// A scroll area whose bar shows exactly when its widget, at the area's full width, is taller
// than the area. Qt's as-needed bar can stay on where the widget would fit: the bar's own width
// makes a wrapped text one line taller, and that line then keeps the bar.
class CardsArea : public QScrollArea {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // setWidget made the area a filter of its widget: a request here means new hints.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            fit_bar();
        // The base class watches the same widget to keep its scroll range current, so it must
        // still see the event.
        return QScrollArea::eventFilter(watched, event);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The bar is settled first, so the base class works out the widget's size with the final
        // policy.
        fit_bar();
        QScrollArea::resizeEvent(event);
    }

private:
    void fit_bar()
    {
        // There is nothing to measure until setWidget has run.
        const QWidget* inner = widget();
        if (!inner)
            return;
        // This rectangle leaves out the frame but not the bar, so the result does not depend on
        // whether the bar is showing and the choice cannot flip back and forth.
        const QSize room = contentsRect().size();
        // Wrapped labels make the height depend on the width, so the widget is asked for its
        // height at the full width. With 500 pixels of room, a need of 520 turns the bar on and a
        // need of exactly 500 leaves it off.
        const int needed =
            inner->hasHeightForWidth() ? inner->heightForWidth(room.width()) : inner->minimumSizeHint().height();
        const Qt::ScrollBarPolicy policy = needed > room.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        // Setting a policy lays the area out again, so it is done only on a change.
        if (verticalScrollBarPolicy() != policy)
            setVerticalScrollBarPolicy(policy);
    }
};

// QLabel derives from QFrame, so this selector also reaches the labels inside a card. The caption
// sheets cancel the border and background for them; a label without such a sheet would be drawn as
// a small card.
QString card_sheet(const ThemeColors& c)
{
    return QStringLiteral("QFrame { background:%1; border:1px solid %2; border-radius:9px; }").arg(c.card, c.border);
}

QString caption_sheet(const QString& color)
{
    return QStringLiteral("color:%1; border:none; background:transparent;").arg(color);
}

}  // namespace

QPushButton* ThemeButtonMap::value(const QString& name) const
{
    // A linear search in insertion order. insert does not replace, so of two entries with the same
    // name the first one wins.
    for (const auto& [key, button] : m_items) {
        if (key == name)
            return button;
    }
    return nullptr;
}

// The order matters: load_values needs the controls that _build creates. The two tables are chosen
// first because reset_values and _save read texts, which can happen before any call of apply.
SettingsPage::SettingsPage(const Settings& prefs, QWidget* parent) : QWidget(parent), preferences(prefs)
{
    const ThemeColors* theme = THEMES().find(preferences.text("theme"));
    colors = theme ? theme : &THEMES().light;
    // A missing language key means "ita", and so does a code without a table.
    const QString language = preferences.contains("language") ? preferences.text("language") : QStringLiteral("ita");
    const TextTable* table = TEXTS().find(language);
    texts = table ? table : TEXTS().find(QStringLiteral("ita"));
    status_kind = kNormal;
    _build();
    load_values(preferences);
}

// Runs once, from the constructor. The captions given here stand until apply replaces them.
void SettingsPage::_build()
{
    content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 9);
    content->setSpacing(9);

    // Some languages' texts need more height than the window gives the page: the cards then
    // scroll, while the action buttons stay at the foot. Where the cards fit, the area shows
    // no bar and paints nothing of its own.
    cards_area = new CardsArea;
    cards_area->setFrameShape(QFrame::NoFrame);
    // The area stretches its widget to its own width, which is the width fit_bar measures with.
    cards_area->setWidgetResizable(true);
    cards_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards_host = new QWidget;
    cards = new QVBoxLayout(cards_host);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(9);

    // Each add_card call points this at the newest card, so the statements up to the next add_card
    // all fill that card.
    QVBoxLayout* layout = nullptr;
    hero = add_card(cards, layout, QMargins(14, 11, 14, 11), 4);
    title = add_label(layout, QStringLiteral("Settings"), ui_font(11, QFont::Bold));
    subtitle = add_label(layout, QString::fromUtf16(u"Personalizza ZARUZA in base alle tue preferenze."),
                         pj_font(8, 300), true);
    // Messages replace the subtitle's text, so they need no row of their own.
    status = subtitle;

    interface_card = add_card(cards, layout, QMargins(13, 10, 13, 11), 8);
    interface_title = add_label(layout, QStringLiteral("Interfaccia"), ui_font(9, QFont::DemiBold));
    language_label = add_label(layout, QStringLiteral("Lingua"), pj_font(8, 500));
    language_combo = new ZaruzaComboBox;
    language_combo->setFixedHeight(32);
    // The code is the item's data and is what gets saved. The native name is never retranslated,
    // so a reader can find their own language whatever the current one is.
    for (const LanguageOption& option : LANGUAGE_OPTIONS())
        language_combo->addItem(option.native_name, option.code);
    layout->addWidget(language_combo);
    theme_label = add_label(layout, QStringLiteral("Tema"), pj_font(8, 500));
    auto* theme_row = new QHBoxLayout;
    theme_row->setSpacing(5);
    // A button group is exclusive by default: checking one theme unchecks the others, so values
    // can stop at the first checked button.
    theme_group = new QButtonGroup(this);
    const std::pair<const char*, const char*> theme_captions[] = {
        {"light", "Chiaro"}, {"dark", "Scuro"}, {"signature", "Signature"}};
    for (const auto& [key, caption] : theme_captions) {
        auto* button = new QPushButton(QString::fromLatin1(caption));
        button->setCheckable(true);
        button->setFixedHeight(32);
        theme_group->addButton(button);
        theme_buttons.insert(QString::fromLatin1(key), button);
        theme_row->addWidget(button, 1);
    }
    layout->addLayout(theme_row);
    scale_label = add_label(layout, QStringLiteral("Scala interfaccia"), pj_font(8, 500));
    // The order matters beyond looks: item 0, compact, is what _set_combo selects for a stored
    // value it does not know.
    scale_combo = add_combo(layout,
                            {{QString::fromUtf16(u"Compatta — 90%"), QStringLiteral("compact")},
                             {QString::fromUtf16(u"Standard — 100%"), QStringLiteral("standard")},
                             {QString::fromUtf16(u"Grande — 115%"), QStringLiteral("large")}});

    behavior_card = add_card(cards, layout, QMargins(13, 10, 13, 11), 8);
    behavior_title = add_label(layout, QStringLiteral("Comportamento"), ui_font(9, QFont::DemiBold));
    remember_page = new ResponsiveCheckOption(QString::fromUtf16(u"Ricorda l’ultima scheda aperta"));
    remember_page->setFont(pj_font(8, 400));
    layout->addWidget(remember_page);
    behavior_hint = add_label(layout, QStringLiteral("La scala viene applicata immediatamente ricreando la finestra."),
                              pj_font(8, 300), true);

    gaming_card = add_card(cards, layout, QMargins(13, 10, 13, 11), 8);
    gaming_title = add_label(layout, QStringLiteral("Gaming Mode"), ui_font(9, QFont::DemiBold));
    profile_label = add_label(layout, QStringLiteral("Profilo predefinito"), pj_font(8, 500));
    profile_combo = add_combo(layout,
                              {{QStringLiteral("Minimal"), QStringLiteral("minimal")},
                               {QStringLiteral("Recommended"), QStringLiteral("recommended")},
                               {QStringLiteral("Extreme"), QStringLiteral("extreme")},
                               {QStringLiteral("Custom"), QStringLiteral("custom")}});
    auto_scan = new ResponsiveCheckOption(QString::fromUtf16(u"Rileva automaticamente i giochi all’avvio"));
    auto_scan->setFont(pj_font(8, 400));
    layout->addWidget(auto_scan);
    // Card titles such as "Gaming Mode" stay Latin in every language: without this they would
    // sit on the trailing side of a right-to-left interface.
    for (QLabel* card_title : {title, interface_title, behavior_title, gaming_title})
        keep_text_on_leading_edge(card_title);
    library_btn = new QPushButton(QStringLiteral("Gestisci libreria giochi"));
    library_btn->setFixedHeight(36);
    layout->addWidget(library_btn);

    // Takes up spare height, so the cards keep their natural height at the top instead of being
    // stretched.
    cards->addStretch(1);
    // The area becomes the owner of the host and starts filtering its events, which CardsArea
    // relies on.
    cards_area->setWidget(cards_host);
    // setWidget turns background filling on; the page's background shows through instead.
    cards_host->setAutoFillBackground(false);
    cards_area->viewport()->setAutoFillBackground(false);
    // With the only stretch in this layout, the area takes the height that the action row leaves.
    content->addWidget(cards_area, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    reset_btn = new QPushButton(QStringLiteral("Ripristina"));
    reset_btn->setFixedHeight(42);
    // Naming the page as context ends the connection when the page is destroyed.
    connect(reset_btn, &QPushButton::clicked, this, [this] { reset_values(); });
    save_btn = new QPushButton(QStringLiteral("SALVA MODIFICHE"));
    save_btn->setFixedHeight(42);
    connect(save_btn, &QPushButton::clicked, this, [this] { _save(); });
    actions->addWidget(reset_btn, 1);
    actions->addWidget(save_btn, 2);
    content->addLayout(actions);

    // Every caption may come from the translation file: none is read as markup.
    for (ResponsiveCheckOption* option : {remember_page, auto_scan})
        option->label->setTextFormat(Qt::PlainText);
}

void SettingsPage::_set_combo(QComboBox* combo, const QString& value)
{
    if (!combo)
        return;
    const int index = combo->findData(value);
    // findData gives -1 for an unknown value. A stored ui_scale of "huge" therefore selects item
    // 0, compact, while a missing key arrives here as "standard" and selects item 1.
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// Replaces the whole record, including keys that have no control, so values can hand those back
// unchanged. It changes neither the page's colours and captions nor the status line.
void SettingsPage::load_values(const Settings& values)
{
    preferences = values;
    _set_combo(language_combo, choice_value(values, "language", QStringLiteral("ita")));
    _set_combo(scale_combo, choice_value(values, "ui_scale", QStringLiteral("standard")));
    _set_combo(profile_combo, choice_value(values, "gaming_profile", QStringLiteral("recommended")));
    // A name without a button, or the empty text that stands for a non-string value, falls back to
    // light. Checking the button unchecks the previous one through the group.
    QPushButton* theme = theme_buttons.value(choice_value(values, "theme", QStringLiteral("light")));
    (theme ? theme : theme_buttons.value(QStringLiteral("light")))->setChecked(true);
    remember_page->setChecked(flag_value(values, "remember_last_page"));
    auto_scan->setChecked(flag_value(values, "auto_game_scan"));
}

// Only the controls and the page's own record change; nothing is emitted until the save button is
// pressed.
void SettingsPage::reset_values()
{
    Settings defaults = DEFAULT_SETTINGS();
    // The last page is not edited here, so a reset keeps it. Because one branch is a temporary,
    // the conditional yields a copy, which the reference keeps alive.
    const Json& last = preferences.contains("last_page") ? preferences.values["last_page"] : Json("home");
    defaults.set("last_page", last);
    load_values(defaults);
    // The info kind makes this message survive a later apply.
    show_status((*texts)[QStringLiteral("defaults_loaded")], kInfo);
}

Settings SettingsPage::values() const
{
    // Used when no button is checked.
    QString theme = QStringLiteral("light");
    for (const auto& [key, button] : theme_buttons.items()) {
        if (button->isChecked()) {
            theme = key;
            break;
        }
    }
    // Starting from the loaded record carries along keys such as last_page, which no control
    // shows.
    Settings record = preferences;
    record.set("theme", theme);
    record.set("language", language_combo->currentData().toString());
    record.set("ui_scale", scale_combo->currentData().toString());
    record.set("remember_last_page", Json(remember_page->isChecked()));
    record.set("gaming_profile", profile_combo->currentData().toString());
    record.set("auto_game_scan", Json(auto_scan->isChecked()));
    return record;
}

void SettingsPage::_save()
{
    // Shown before the emission, so a message set by the handler replaces this one and not the
    // other way round.
    show_status((*texts)[QStringLiteral("saving")], kInfo);
    // The main window handles the record before the emission returns, and may even replace
    // the window (and this page) for a new scale: nothing may follow here.
    emit save_requested(values());
}

// The kind also decides how long the message lasts: one of kind normal gives way to the subtitle
// at the next apply, any other stays. It is stored first because _apply_status_color reads it.
void SettingsPage::show_status(const QString& message, const QString& kind)
{
    status_kind = kind;
    subtitle->setText(message);
    _apply_status_color();
}

void SettingsPage::_apply_status_color()
{
    const ThemeColors& c = *colors;
    QString color = c.muted;
    if (status_kind == kSuccess)
        color = c.green;
    else if (status_kind == kError)
        color = colors == &THEMES().light ? QStringLiteral("#D1495B") : QStringLiteral("#FF8B96");
    else if (status_kind == kInfo)
        color = c.primary;
    set_style_sheet(subtitle, caption_sheet(color));
}

// Forwards to the pointer overload, which does the work and also serves calls that pass colours
// alone.
void SettingsPage::apply(const ThemeColors& c, const TextTable& t) { apply(c, &t); }

void SettingsPage::apply(const ThemeColors& c, const TextTable* given)
{
    // Only the address is kept, and later status messages read through it, so the colours must
    // outlive their use by this page. The same holds for the text table below.
    colors = &c;
    if (given && given->size() > 0)
        texts = given;
    const TextTable& t = *texts;
    auto text = [&t](const char* key) { return t[QString::fromLatin1(key)]; };
    // Finds the item by its value, not its position, and changes only the caption, so the
    // selection and what values returns stay as they were.
    auto caption_item = [](QComboBox* combo, const char* data, const QString& caption) {
        const int index = combo->findData(QString::fromLatin1(data));
        if (index >= 0)
            combo->setItemText(index, caption);
    };

    title->setText(text("settings_title"));
    // A message such as the one shown while saving is left in place and is not retranslated.
    if (status_kind == kNormal)
        subtitle->setText(text("settings_subtitle"));
    interface_title->setText(text("interface"));
    language_label->setText(text("language"));
    theme_label->setText(text("theme"));
    theme_buttons.value(QStringLiteral("light"))->setText(text("light"));
    theme_buttons.value(QStringLiteral("dark"))->setText(text("dark"));
    theme_buttons.value(QStringLiteral("signature"))->setText(QStringLiteral("Signature"));
    scale_label->setText(text("interface_scale"));
    caption_item(scale_combo, "compact", text("compact_scale"));
    caption_item(scale_combo, "standard", text("standard_scale"));
    caption_item(scale_combo, "large", text("large_scale"));
    behavior_title->setText(text("behavior"));
    remember_page->setText(text("remember_page"));
    behavior_hint->setText(text("scale_hint"));
    gaming_title->setText(text("gaming"));
    profile_label->setText(text("default_profile"));
    // Minimal and Extreme get no caption here and keep the ones from _build in every language.
    caption_item(profile_combo, "recommended", text("recommended"));
    caption_item(profile_combo, "custom", text("custom"));
    auto_scan->setText(text("auto_scan"));
    library_btn->setText(text("manage_library"));
    reset_btn->setText(text("reset"));
    save_btn->setText(text("save_changes"));

    // Inside this method the name hides the member layout called cards.
    const QString cards = card_sheet(c);
    for (QFrame* card : {hero, interface_card, behavior_card, gaming_card})
        set_style_sheet(card, cards);
    for (QLabel* label : {title, interface_title, behavior_title, gaming_title, language_label, theme_label,
                          scale_label, profile_label})
        set_style_sheet(label, caption_sheet(c.text));
    for (QLabel* label : {subtitle, behavior_hint})
        set_style_sheet(label, caption_sheet(c.muted));
    // Must follow the loop above, which has just painted the subtitle muted; the other way round,
    // an error would lose its red.
    _apply_status_color();

    // The call to arg fills all places with the same number, so c.text reaches both the closed box
    // and its list, while the list has the card's background and not the panel's.
    const QString combo_style =
        QStringLiteral(
            "QComboBox { background:%1; color:%2; border:1px solid %3; border-radius:7px; padding:4px 8px; } "
            "QComboBox:hover { border-color:%4; } "
            "QComboBox QAbstractItemView { background:%5; color:%2; border:1px solid %3; "
            "selection-background-color:%6; }")
            .arg(c.panel, c.text, c.border, c.border_strong, c.card, c.primary_soft);
    for (QComboBox* combo : {static_cast<QComboBox*>(language_combo), static_cast<QComboBox*>(scale_combo),
                             static_cast<QComboBox*>(profile_combo)})
        set_style_sheet(combo, combo_style);

    const QString theme_sheet =
        QStringLiteral("QPushButton { background:%1; color:%2; border:1px solid %3; border-radius:7px; } "
                       "QPushButton:hover { border-color:%4; } "
                       "QPushButton:checked { background:%5; border-color:%6; font-weight:700; }")
            .arg(c.panel, c.text, c.border, c.border_strong, c.primary_soft, c.primary);
    for (const auto& [key, button] : theme_buttons.items())
        set_style_sheet(button, theme_sheet);

    // Themes are told apart by address, not by content: a copy of the signature colours would get
    // the ordinary accents.
    const bool signature = &c == &THEMES().signature;
    const bool dark = &c == &THEMES().dark;
    // The check marks use green in signature, the ring colour in dark and the primary colour
    // otherwise.
    const QString selection_accent = signature ? c.green : dark ? c.ring : c.primary;
    for (ResponsiveCheckOption* option : {remember_page, auto_scan}) {
        // The indicator takes its colours through a call, and only the label beside it gets a
        // sheet.
        option->check->setThemeColors(c.primary_soft, selection_accent, c.border_strong);
        set_style_sheet(option->label, plain_label_sheet(c.text));
    }

    // The save button goes by a simpler choice than the check marks: dark uses the primary colour
    // here, not the ring. Signature pairs its green with near-black text, the others use white.
    const QString accent = signature ? c.green : c.primary;
    const QString foreground = signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF");
    // The font is part of the sheet, so its scaled size is worked out each time apply runs.
    set_style_sheet(save_btn,
                    QStringLiteral("QPushButton { background:%1; color:%2; border:none; border-radius:8px; font:%3; }")
                        .arg(accent, foreground, sheet_font(700, 9)));

    const QString panel_sheet =
        QStringLiteral("QPushButton { background:%1; color:%2; border:1px solid %3; border-radius:8px; } "
                       "QPushButton:hover { border-color:%4; }")
            .arg(c.panel, c.text, c.border, c.border_strong);
    set_style_sheet(reset_btn, panel_sheet);
    set_style_sheet(library_btn, panel_sheet);

    set_style_sheet(cards_area, thin_scroll_area_sheet(c));
}

}  // namespace zaruza
