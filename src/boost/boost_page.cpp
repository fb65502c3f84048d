/*
 * Shows the Boost page, with a title card, a card of tick options, a status line and a button, and
 * runs the ticked steps when the button is pressed. A timer started in the constructor keeps
 * recording the foreground app, so the GPU step has a target by the time the user comes back here.
 * Results and prompts all go to the one status line, where each replaces the text before it.
 * Colours and texts arrive through apply(), which keeps pointers to both tables, so they must
 * outlive their use by the page.
 */
#include "boost/boost_page.h"

#include "core/fonts.h"
#include "core/ui_scale.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/style_sheet.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/widget_fonts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zaruza {

namespace {

struct OptionRow {
    // Identifies the row in code: _boost() and the GPU slot compare against it, so renaming a key
    // here means changing it there as well.
    const char* key;
    // Shown only until the first apply(), which replaces it with the text found under text_key.
    const char* caption;
    const char* text_key;
    const char* tooltip;
};

// Display order. The tooltips are fixed texts that no language change replaces.
const OptionRow OPTION_ROWS[] = {
    {"memory", "Memory", "memory", "Free up memory that can be safely reclaimed before gaming."},
    {"cpu", "CPU Performance", "cpu_performance", "Prepare CPU performance settings for the gaming session."},
    {"gpu", "GPU Performance", "gpu_performance",
     "GPU Boost: avvia prima il gioco/app da ottimizzare, poi torna a ZARUZA con Alt+Tab. ZARUZA userà l'ultima app "
     "non-ZARUZA rilevata. Riavvia il gioco per applicare la preferenza di Windows."},
    {"network", "Network", "network",
     "Network Boost: mantiene TCP Receive Window Auto-Tuning su Normal e RSS attivo. Richiede ZARUZA avviato come "
     "amministratore e viene ripristinato alla chiusura."},
};

QString card_sheet(const ThemeColors& c)
{
    return QStringLiteral("QFrame { background:") + c.card + QStringLiteral("; border:1px solid ") + c.border
        + QStringLiteral("; border-radius:9px; }");
}

QString label_sheet(const QString& color)
{
    // The border has to be switched off explicitly. QLabel derives from QFrame, so the "QFrame"
    // rule of the surrounding card would otherwise draw a frame around each label too.
    return QStringLiteral("color:") + color + QStringLiteral("; border:none;");
}

QLabel* make_label(const QString& text, const QFont& font, bool wrap, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

}  // namespace

BoostPage::BoostPage(QWidget* parent) : QWidget(parent)
{
    // These defaults make both pointers valid before the first apply(), since the slots read texts
    // without checking it.
    colors = &THEMES().light;
    texts = &TEXTS().at(QStringLiteral("ita"));

    _foreground_timer = new QTimer(this);
    _foreground_timer->setInterval(250);
    connect(_foreground_timer, &QTimer::timeout, this, [this] { _remember_last_non_zaruza_app(); });
    _foreground_timer->start();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 9);
    root->setSpacing(9);

    hero = new QFrame(this);
    auto* hero_layout = new QVBoxLayout(hero);
    hero_layout->setContentsMargins(14, 11, 14, 10);
    hero_layout->setSpacing(3);
    title = make_label(QStringLiteral("Boost"), ui_font(11, QFont::Bold), false, hero);
    subtitle = make_label(QStringLiteral("Choose the performance optimizations you want to apply."), pj_font(8, 300),
                          true, hero);
    hero_layout->addWidget(title);
    hero_layout->addWidget(subtitle);

    options = new QFrame(this);
    // 483 px tall whenever the page has the room. A long status (the messages of all four
    // steps) would otherwise run over the card in a window of the standard height; then the
    // card gives up some of its empty space instead.
    options->setMaximumHeight(483);
    options->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* options_layout = new QVBoxLayout(options);
    options_layout->setContentsMargins(14, 10, 14, 10);
    options_layout->setSpacing(3);
    options_title = make_label(QStringLiteral("Boost Options"), pj_font(8, 500), false, options);
    options_layout->addWidget(options_title);
    for (const OptionRow& row : OPTION_ROWS) {
        auto* option = new ResponsiveCheckOption(QString(), options);
        option->setMinimumHeight(27);
        option->setText(QString::fromUtf8(row.caption));
        option->label->setFont(pj_font(8, 400));
        option->label->setWordWrap(true);
        option->label->setToolTip(QString::fromUtf8(row.tooltip));
        // Comes before the connect below. The GPU slot writes to the status label, which is
        // created only after this loop.
        option->setChecked(false);
        // Appended in the order of OPTION_ROWS. apply() relies on that when it pairs the two by
        // index.
        items.emplace_back(QString::fromLatin1(row.key), option);
        if (items.back().first == u"gpu")
            connect(option, &ResponsiveCheckOption::toggled, this, &BoostPage::_gpu_option_toggled);
        options_layout->addWidget(option);
    }
    hint = make_label(
        QStringLiteral("Boost options are modular. Gaming Mode will later reuse the same actions automatically."),
        pj_font(8, 300), true, options);
    options_layout->addWidget(hint);

    status =
        make_label(QStringLiteral("Select one or more options, then press Get Boosted."), pj_font(8, 300), true, this);
    // Tool output reaches the status line word for word, never as markup.
    status->setTextFormat(Qt::PlainText);

    boost_btn = new QPushButton(QStringLiteral("Get Boosted"), this);
    boost_btn->setFixedHeight(42);
    connect(boost_btn, &QPushButton::clicked, this, [this] { _boost(); });

    // Latin texts (the title, the fixed step messages) start on the leading edge in the
    // right-to-left interface too.
    for (QLabel* label : {title, subtitle, options_title, hint, status})
        keep_text_on_leading_edge(label);

    root->addWidget(hero);
    root->addWidget(options);
    root->addWidget(status);
    root->addWidget(boost_btn);
}

ResponsiveCheckOption* BoostPage::item(const QString& key) const
{
    // Returns null for an unknown key, which _boost() treats like an option that is not ticked.
    for (const auto& [k, option] : items) {
        if (k == key)
            return option;
    }
    return nullptr;
}

void BoostPage::_gpu_option_toggled(bool checked)
{
    if (checked) {
        status->setText((*texts)[QStringLiteral("gpu_instruction")]);
        return;
    }
    // After the GPU option is unticked, the general prompt returns only if nothing else is ticked.
    // Otherwise the status text stays as it is.
    for (const auto& [key, option] : items) {
        if (key != u"gpu" && option->isChecked())
            return;
    }
    status->setText((*texts)[QStringLiteral("boost_prompt")]);
}

void BoostPage::_boost()
{
    bool any = false;
    for (const auto& [key, option] : items)
        any = any || option->isChecked();
    if (!any) {
        status->setText((*texts)[QStringLiteral("boost_select_one")]);
        return;
    }
    // Run order, which differs from the display order.
    const auto run = [this](QStringView key) {
        if (key == u"cpu")
            return _apply_cpu_boost();
        if (key == u"memory")
            return _apply_memory_boost();
        if (key == u"gpu")
            return _apply_gpu_boost();
        // Any key not named above ends up here, so a new step needs its own branch before this
        // line.
        return _apply_network_boost();
    };
    QStringList messages;
    // The steps run one after another in this order, and a name without a matching option is
    // skipped.
    for (const char* name : {"cpu", "memory", "gpu", "network"}) {
        const QString key = QString::fromLatin1(name);
        const ResponsiveCheckOption* option = item(key);
        if (!option || !option->isChecked())
            continue;
        const BoostResult r = run(key);
        messages << r.message;
        // The first failure ends the run and its message replaces those collected so far. If cpu
        // succeeds and memory fails, only the memory message is shown, gpu and network are not
        // tried, and the power plan stays switched.
        if (!r.ok) {
            status->setText(r.message);
            return;
        }
    }
    status->setText(messages.join(QLatin1Char(' ')));
}

void BoostPage::apply(const ThemeColors& c, const TextTable& t)
{
    // Only the addresses are kept, and the slots read the texts through them later. A temporary
    // table passed here would leave them dangling.
    colors = &c;
    texts = &t;
    set_style_sheet(hero, card_sheet(c));
    set_style_sheet(options, card_sheet(c));
    title->setText(t[QStringLiteral("boost")]);
    set_style_sheet(title, label_sheet(c.text));
    subtitle->setText(t[QStringLiteral("boost_subtitle")]);
    set_style_sheet(subtitle, label_sheet(c.muted));
    options_title->setText(t[QStringLiteral("boost_options")]);
    set_style_sheet(options_title, label_sheet(c.text));
    set_style_sheet(hint, label_sheet(c.muted));
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Pairs by position, so items must hold one entry per row of OPTION_ROWS in the same
        // order.
        items[i].second->setText(t[QString::fromLatin1(OPTION_ROWS[i].text_key)]);
        any = any || items[i].second->isChecked();
    }
    hint->setText(t[QStringLiteral("boost_hint")]);
    // With an option ticked, the status may hold the GPU instruction or the result of a run, so a
    // change of theme or language leaves it alone.
    if (!any)
        status->setText(t[QStringLiteral("boost_prompt")]);
    set_style_sheet(status, label_sheet(c.muted));

    // Themes are told by the table's identity: an equal copy is styled as the light theme.
    const bool signature = &c == &THEMES().signature;
    const bool dark = &c == &THEMES().dark;
    // The signature theme uses its green, the dark one its ring colour, and everything else the
    // primary colour. The button below differs: in the dark theme it takes the primary colour.
    const QString accent = signature ? c.green : dark ? c.ring : c.primary;
    for (const auto& [key, option] : items) {
        option->check->setThemeColors(c.primary_soft, accent, c.border_strong);
        set_style_sheet(option->label,
                        QStringLiteral("color:") + c.text + QStringLiteral("; background:transparent; border:none;"));
    }
    const QString button_bg = signature ? c.green : c.primary;
    const QString button_fg = signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF");
    // QString::number writes a decimal point whatever the system locale is. A decimal comma in the
    // point size would make the font rule invalid.
    set_style_sheet(boost_btn,
                    QStringLiteral("QPushButton { background:") + button_bg + QStringLiteral("; color:") + button_fg
                        + QStringLiteral("; border:none; border-radius:8px; font:700 ")
                        + QString::number(ui_pt(10), 'g', 6) + QStringLiteral("pt '") + UI_FONT_FAMILY()
                        + QStringLiteral("'; } QPushButton:hover { background:") + c.border_strong
                        + QStringLiteral("; }"));
    boost_btn->setText(t[QStringLiteral("get_boosted")]);
}

}  // namespace zaruza
