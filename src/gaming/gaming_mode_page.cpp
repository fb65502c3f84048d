/*
 * Runs a temporary tuning session around one game and puts the machine back afterwards. The JSON
 * record is the shared state: start_session saves it as "preparing", the steps add each old value
 * and outcome, and a successful launch turns it "active". A one-second timer then drives _tick,
 * which shows the figures, raises the game's priority and ends the session once the game has gone.
 * _restore_record undoes whatever the record describes, in the same run or after a crash. The
 * session file's lock is taken before a new record is written and given back once the file is
 * cleared. The library scan runs on its own thread and hands its list to _games_found through the
 * emitter.
 */
#include "gaming/gaming_mode_page.h"

#include "boost/boost_page.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "gaming/game_scan_emitter.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/winpath.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/style_sheet.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/widget_fonts.h"
#include "widgets/zaruza_combo_box.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace zaruza {

namespace wp = platform::winpath;

namespace {

const QString SEPARATOR = QStringLiteral("  \u00B7  ");

std::string str(const QString& s) { return s.toStdString(); }
QString qstr(const std::string& s) { return QString::fromStdString(s); }

QString error_text(const platform::Error& e) { return qstr(e.message); }

// A missing flag, or one that is not a boolean, counts as not applied, so a damaged entry is not
// taken for a change that happened.
bool is_applied(const Json& entry)
{
    const auto it = entry.find("applied");
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// Written before its change and not yet replaced by the outcome: after a crash the change
// may or may not have happened.
bool is_provisional(const Json& entry)
{
    // The "message" key tells the two stages apart: {"applied":false,"original":"x"} is
    // provisional, and the same entry with a message is a finished failure that the restore skips.
    return entry.is_object() && !entry.contains("message") && entry.contains("original") && !is_applied(entry);
}

// A record in one of the three states a restore acts on.
bool recoverable(const Json& record)
{
    // An empty object, a missing state or an unknown state word means there is no session to undo,
    // so a damaged file does not block a new start.
    if (!record.is_object() || record.empty())
        return false;
    const auto it = record.find("state");
    if (it == record.end() || !it->is_string())
        return false;
    const std::string& state = it->get_ref<const std::string&>();
    return state == "preparing" || state == "active" || state == "restoring";
}

// The whole text is a power-scheme GUID: nothing before or after it, not even a line feed.
bool is_scheme_guid(const QString& text)
{
    // anchoredPattern is needed because a plain "$" also matches before a final newline. The text
    // comes from the session file and becomes a powercfg argument.
    static const QRegularExpression guid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return guid.match(text).hasMatch();
}

// A drive-qualified absolute path ("C:\...") or a network path.
bool is_full_path(const std::string& path)
{
    // A path relative to the drive's current directory, such as "C:game.exe", has no separator
    // after the drive and is refused, as is "\game.exe", which names no drive.
    const auto [drive, rest] = wp::splitDrive(path);
    return !drive.empty() && !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
}

// The width is a minimum: 7 gives "07", and 100 hours still shows as "100".
QString two_digits(long long n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// "custom" has no row here: _apply_profile takes a key it cannot find as "keep what is ticked".
// The words must be spelled as in OPTION_KEYS, since the rows are matched by text.
const std::vector<std::pair<QString, QStringList>>& GamingModePage::PROFILES()
{
    static const std::vector<std::pair<QString, QStringList>> table{
        {QStringLiteral("minimal"), {"cpu", "gpu", "priority"}},
        {QStringLiteral("recommended"), {"cpu", "gpu", "priority", "apps"}},
        {QStringLiteral("extreme"), {"cpu", "gpu", "priority", "apps", "memory", "network"}},
    };
    return table;
}

// Names must be lower case, because both _close_apps and _restore_record lower the process name
// before they look it up. The list also bounds what a restore may start, so removing a name leaves
// an app closed by an earlier session unstarted.
const QStringList& GamingModePage::APP_CANDIDATES()
{
    static const QStringList names{"acrotray.exe",
                                   "adobegcclient.exe",
                                   "dropbox.exe",
                                   "googledrivefs.exe",
                                   "ms-teams.exe",
                                   "onedrive.exe",
                                   "phoneexperiencehost.exe",
                                   "skypebackgroundhost.exe",
                                   "spotify.exe",
                                   "teams.exe",
                                   "yourphone.exe"};
    return names;
}

// The order matters: the captions in _build and the text keys in apply are paired with these by
// index, so all three lists change together.
const QStringList& GamingModePage::OPTION_KEYS()
{
    static const QStringList keys{"cpu", "gpu", "priority", "apps", "memory", "network"};
    return keys;
}

// Hands out a reference to the function itself, so a caller can put another in its place.
// scan_games copies it before the thread starts, so a later replacement does not reach a running
// scan.
GamingModePage::Discover& GamingModePage::game_discovery()
{
    static Discover fn = [](const GameLibraryScanner::Cancel& cancelled) {
        return GameLibraryScanner::discover(cancelled);
    };
    return fn;
}

// Replaceable in the same way as game_discovery. An empty answer means that the user cancelled.
GamingModePage::OpenFileDialog& GamingModePage::open_file_dialog()
{
    static OpenFileDialog fn = [](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    return fn;
}

GamingModePage::GamingModePage(BoostPage* boost_page, const Settings& prefs, QWidget* parent)
    : QWidget(parent), boost(boost_page)
{
    // Settings that are empty or not an object are replaced whole by the defaults; a partly filled
    // set is kept, and the missing keys are handled one by one below.
    preferences = prefs.values.is_object() && !prefs.values.empty() ? prefs : DEFAULT_SETTINGS();
    colors = &THEMES().light;
    const QString language = preferences.contains("language") ? preferences.text("language") : QStringLiteral("ita");
    // An unknown language code falls back to the Italian table, so texts is set before the code
    // below reads it.
    const TextTable* table = TEXTS().find(language);
    texts = table ? table : &TEXTS().at(QStringLiteral("ita"));

    record = store.load();
    // The running session of another copy of the program is that copy's to watch and restore.
    if (needs_recovery() && store.locked_elsewhere())
        record.reset();
    // An absent key gives "recommended". A stored name that PROFILES does not know leaves the rows
    // as _build made them.
    profile = preferences.text("gaming_profile");
    if (!preferences.contains("gaming_profile"))
        profile = QStringLiteral("recommended");

    _scan_emitter = new GameScanEmitter(this);
    connect(_scan_emitter, &GameScanEmitter::finished, this, &GamingModePage::_games_found);

    // _build must run first: _apply_profile ticks the rows and buttons that it creates.
    _build();
    _apply_profile(profile);

    // Created but not started: start_session alone starts it. A record that a crash left "active"
    // is therefore not watched, and _games_found relies on this to tell it from a running session.
    timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &GamingModePage::_tick);

    const TextTable& t = *texts;
    if (needs_recovery()) {
        status->setText(t["recovery_needed"]);
        start_btn->setText(t["restore_session"]);
    }
    // A missing setting counts as on. apply() repeats the same test, so the two must stay alike.
    const bool auto_scan = !preferences.contains("auto_game_scan") || json_truthy(preferences.values["auto_game_scan"]);
    if (auto_scan) {
        // The scan starts from the event loop, after the constructor has returned. With the page
        // as context the call is dropped if the page is destroyed first.
        QTimer::singleShot(150, this, &GamingModePage::scan_games);
    } else {
        // The single row carries an invalid QVariant. That marks it as a notice and not a game:
        // _game_selected ignores it, and apply() finds it by this mark to translate it again.
        game_combo->clear();
        game_combo->addItem(t["auto_scan_disabled"], QVariant());
        game_combo->setEnabled(false);
        status->setText(t["manual_choose"]);
    }
}

GamingModePage::~GamingModePage()
{
    // The scan checks this per folder and per manifest; the job's own destructor then joins.
    m_scan_job.request_stop();
}

// Builds both views once; later calls change only texts, colours and the visible index. The idle
// view must be added first and the active one second, since start_session shows index 1 and
// _restore_record index 0. The texts set here stand until apply() replaces them.
void GamingModePage::_build()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 9);
    page->setSpacing(9);
    views = new QStackedWidget;
    page->addWidget(views, 1);

    // The label has no parent yet; the layout it is added to gives it one, and with it an owner.
    auto label = [](const QString& text, const QFont& font, bool wrap = false) {
        auto* l = new QLabel(text);
        l->setFont(font);
        l->setWordWrap(wrap);
        return l;
    };

    // Idle view.
    auto* idle = new QWidget;
    auto* idle_layout = new QVBoxLayout(idle);
    idle_layout->setContentsMargins(0, 0, 0, 0);
    idle_layout->setSpacing(8);

    hero = new QFrame;
    auto* hero_layout = new QVBoxLayout(hero);
    hero_layout->setContentsMargins(14, 10, 14, 9);
    hero_layout->setSpacing(4);
    title = label(QStringLiteral("Gaming Mode"), ui_font(11, QFont::Bold));
    subtitle = label(QStringLiteral("Ottimizzazioni temporanee, controllate e ripristinabili."), pj_font(8, 300), true);
    hero_layout->addWidget(title);
    hero_layout->addWidget(subtitle);
    idle_layout->addWidget(hero);

    target_card = new QFrame;
    target_card->setMinimumHeight(108);
    auto* target_layout = new QVBoxLayout(target_card);
    target_layout->setContentsMargins(12, 9, 12, 10);
    target_layout->setSpacing(7);
    target_title = label(QStringLiteral("Gioco"), pj_font(8, 500));
    target_layout->addWidget(target_title);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    game_combo = new ZaruzaComboBox;
    game_combo->setFixedHeight(30);
    game_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A long game name must not widen the card beyond the page: a card wider than its room
    // is measured at the wider width, and the wrapped hint below the list is then cut.
    game_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    game_combo->setMinimumContentsLength(10);
    // Added before the signal is connected, because the first item of an empty combo box becomes
    // current at once and would call _game_selected during the build.
    game_combo->addItem(QStringLiteral("Rilevamento giochi in corso…"), QVariant());
    connect(game_combo, &QComboBox::currentIndexChanged, this, &GamingModePage::_game_selected);
    browse_btn = new QPushButton(QStringLiteral("Scegli"));
    browse_btn->setFixedSize(92, 30);
    connect(browse_btn, &QPushButton::clicked, this, &GamingModePage::_choose_game);
    row->addWidget(game_combo, 1);
    row->addWidget(browse_btn);
    target_layout->addLayout(row);
    manual_hint =
        label(QStringLiteral("Non trovi il gioco? Premi Scegli e registra il file .exe."), pj_font(8, 300), true);
    manual_hint->setMinimumHeight(30);
    manual_hint->setContentsMargins(0, 2, 0, 0);
    manual_hint->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    target_layout->addWidget(manual_hint);
    idle_layout->addWidget(target_card);

    profile_card = new QFrame;
    auto* profile_layout = new QVBoxLayout(profile_card);
    profile_layout->setContentsMargins(12, 8, 12, 8);
    profile_layout->setSpacing(6);
    profile_title = label(QStringLiteral("Profilo"), pj_font(8, 500));
    profile_layout->addWidget(profile_title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QStringList profile_keys{"minimal", "recommended", "extreme", "custom"};
    const QStringList profile_captions{"Minimal", "Recommended", "Extreme", "Custom"};
    // Four buttons fill a two-by-two grid: index 2 ("extreme") goes to row 2 / 2 = 1, column 2 % 2
    // = 0.
    for (int p = 0; p < profile_keys.size(); ++p) {
        auto* button = new QPushButton(profile_captions[p]);
        button->setFixedHeight(34);
        button->setFont(ui_font(8, QFont::DemiBold));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        const QString key = profile_keys[p];
        // The key is captured by value because the loop variable is gone when the click comes. A
        // click on the button already chosen would uncheck it; _apply_profile checks it again.
        connect(button, &QPushButton::clicked, this, [this, key](bool) { _apply_profile(key); });
        grid->addWidget(button, p / 2, p % 2);
        profile_buttons.emplace_back(key, button);
    }
    profile_layout->addLayout(grid);
    idle_layout->addWidget(profile_card);

    options_card = new QFrame;
    auto* options_layout = new QVBoxLayout(options_card);
    options_layout->setContentsMargins(12, 8, 12, 8);
    options_layout->setSpacing(2);
    options_title = label(QStringLiteral("Ottimizzazioni della sessione"), pj_font(8, 500), true);
    options_layout->addWidget(options_title);
    const QStringList captions{"CPU Performance",
                               "GPU ad alte prestazioni",
                               "Priorità gioco Above Normal",
                               "Chiudi app note in background",
                               "Memory Boost (opzionale)",
                               "Network Boost (richiede admin)"};
    // Caption i belongs to option key i. The toggled signal also fires when code ticks a row,
    // which is why _option_changed looks at _setting_profile.
    for (int i = 0; i < OPTION_KEYS().size(); ++i) {
        auto* option_row = new ResponsiveCheckOption;
        option_row->setText(captions[i]);
        option_row->setMinimumHeight(27);
        option_row->setFont(pj_font(8, 400));
        connect(option_row, &ResponsiveCheckOption::toggled, this, &GamingModePage::_option_changed);
        options_layout->addWidget(option_row);
        options.emplace_back(OPTION_KEYS()[i], option_row);
    }
    idle_layout->addWidget(options_card);

    status = label(QStringLiteral("Seleziona un gioco e avvia la sessione."), pj_font(8, 300), true);
    // Game names come from manifests and the registry: never read them as markup.
    status->setTextFormat(Qt::PlainText);
    idle_layout->addWidget(status);
    start_btn = new QPushButton(QStringLiteral("START GAMING MODE"));
    start_btn->setFixedHeight(42);
    connect(start_btn, &QPushButton::clicked, this, &GamingModePage::start_session);
    idle_layout->addWidget(start_btn);
    views->addWidget(idle);

    // Active view.
    auto* active = new QWidget;
    auto* active_layout = new QVBoxLayout(active);
    active_layout->setContentsMargins(0, 0, 0, 9);
    active_layout->setSpacing(9);

    active_hero = new QFrame;
    auto* active_hero_layout = new QVBoxLayout(active_hero);
    active_hero_layout->setContentsMargins(14, 12, 14, 12);
    active_hero_layout->setSpacing(3);
    active_state = label(QStringLiteral("● GAMING MODE ACTIVE"), pj_font(9, 700));
    active_game = label(QStringLiteral("—"), ui_font(13, QFont::Bold));
    active_game->setTextFormat(Qt::PlainText);
    active_time = label(QStringLiteral("00:00:00"), pj_font(8, 400));
    active_hero_layout->addWidget(active_state);
    active_hero_layout->addWidget(active_game);
    active_hero_layout->addWidget(active_time);
    active_layout->addWidget(active_hero);

    metrics_card = new QFrame;
    auto* metrics_grid = new QGridLayout(metrics_card);
    metrics_grid->setContentsMargins(14, 12, 14, 12);
    metrics_grid->setSpacing(8);
    const QStringList metric_names{"CPU", "GPU", "RAM"};
    // The metric name is stored as the key as well as shown: _tick looks the figure up by it, so
    // translating the stored text would leave the cell on a dash.
    for (int column = 0; column < metric_names.size(); ++column) {
        auto* name = label(metric_names[column], pj_font(8, 500));
        auto* value = label(QStringLiteral("—"), ui_font(13, QFont::Bold));
        value->setAlignment(Qt::AlignCenter);
        metrics_grid->addWidget(name, 0, column);
        metrics_grid->addWidget(value, 1, column);
        metric_labels.emplace_back(metric_names[column], std::make_pair(name, value));
    }
    active_layout->addWidget(metrics_card);

    actions_card = new QFrame;
    auto* actions_layout = new QVBoxLayout(actions_card);
    actions_layout->setContentsMargins(14, 12, 14, 12);
    actions_layout->setSpacing(6);
    actions_title = label(QStringLiteral("Sessione protetta"), pj_font(8, 600));
    active_details =
        label(QStringLiteral("Le modifiche applicate saranno ripristinate alla fine."), pj_font(8, 300), true);
    active_details->setTextFormat(Qt::PlainText);
    actions_layout->addWidget(actions_title);
    actions_layout->addWidget(active_details);
    active_layout->addWidget(actions_card);
    active_layout->addStretch(1);
    end_btn = new QPushButton(QStringLiteral("END AND RESTORE"));
    end_btn->setFixedHeight(44);
    connect(end_btn, &QPushButton::clicked, this, &GamingModePage::end_session);
    active_layout->addWidget(end_btn);
    views->addWidget(active);

    // Latin texts (the title, game names, the fixed step messages) start on the leading edge
    // in the right-to-left interface too.
    for (QLabel* text : {title, subtitle, target_title, manual_hint, profile_title, options_title, status, active_state,
                         active_game, active_time, actions_title, active_details})
        keep_text_on_leading_edge(text);
    // Just the captions are aligned here; the figures below them stay centred.
    for (const auto& [key, pair] : metric_labels)
        keep_text_on_leading_edge(pair.first);
}

ResponsiveCheckOption* GamingModePage::option(const QString& key) const
{
    for (const auto& [k, row] : options)
        if (k == key)
            return row;
    return nullptr;
}

// Gives nullptr for an unknown key. apply() uses the result unchecked, so the four keys it asks
// for must stay in the list in _build.
QPushButton* GamingModePage::profile_button(const QString& key) const
{
    for (const auto& [k, button] : profile_buttons)
        if (k == key)
            return button;
    return nullptr;
}

// ---- theme and texts ----

void GamingModePage::apply(const ThemeColors& c, const TextTable& t)
{
    // Only the addresses are kept, so both objects must outlive their use by this page; later
    // messages read texts long after this call has returned.
    colors = &c;
    texts = &t;
    QString accent = c.primary;
    QString on_accent = QStringLiteral("#FFFFFF");
    // The theme is recognised by address and not by content: a copy of the signature or dark theme
    // would get the plain primary accent.
    if (&c == &THEMES().signature) {
        accent = c.green;
        on_accent = QStringLiteral("#10122A");
    } else if (&c == &THEMES().dark) {
        accent = c.ring;
    }

    title->setText(t["gaming"]);
    subtitle->setText(t["gaming_subtitle"]);
    target_title->setText(t["game"]);
    browse_btn->setText(t["choose"]);
    manual_hint->setText(t["manual_game"]);
    profile_title->setText(t["profile"]);
    profile_button("minimal")->setText(QStringLiteral("Minimal"));
    profile_button("recommended")->setText(t["recommended"]);
    profile_button("extreme")->setText(QStringLiteral("Extreme"));
    profile_button("custom")->setText(t["custom"]);
    options_title->setText(t["session_optimizations"]);
    // Same order as OPTION_KEYS: entry 3, "game_apps", must land on the row whose key is "apps".
    const QStringList option_texts{"game_cpu", "game_gpu", "game_priority", "game_apps", "game_memory", "game_network"};
    for (int i = 0; i < option_texts.size(); ++i)
        options[std::size_t(i)].second->setText(t[option_texts[i]]);

    // The status line is rewritten only when it holds a general hint. With a session, a pending
    // restore, a chosen game or a running scan it says something more specific, which a theme
    // change must not wipe out.
    if (!is_active() && !needs_recovery() && target_exe.isEmpty() && !_scan_busy) {
        const bool auto_scan =
            !preferences.contains("auto_game_scan") || json_truthy(preferences.values["auto_game_scan"]);
        if (auto_scan) {
            status->setText(t["select_game"]);
        } else {
            // One row without data is the notice put there while scanning is off. Once a game has
            // been picked by hand there is a second row, and the list is left alone.
            if (game_combo->count() == 1 && !game_combo->itemData(0).isValid())
                game_combo->setItemText(0, t["auto_scan_disabled"]);
            status->setText(t["manual_choose"]);
        }
    }
    start_btn->setText(needs_recovery() ? t["restore_session"] : t["start_gaming"]);
    active_state->setText(t["gaming_active"]);
    actions_title->setText(t["protected_session"]);
    // During a session this label holds the messages of the steps, so a change of theme or
    // language leaves it as it is.
    if (!is_active())
        active_details->setText(t["restore_details"]);
    end_btn->setText(t["end_restore"]);

    const QString card =
        QStringLiteral("QFrame { background:%1; border:1px solid %2; border-radius:9px; }").arg(c.card, c.border);
    for (QFrame* frame : {hero, target_card, profile_card, options_card, active_hero, metrics_card, actions_card})
        set_style_sheet(frame, card);
    // QLabel derives from QFrame, so the card's rule would draw a border round the labels inside
    // it too; "border:none" takes it away again.
    const auto plain = [](const QString& colour) { return QStringLiteral("color:%1; border:none;").arg(colour); };
    for (QLabel* heading : {title, target_title, profile_title, options_title, actions_title, active_game})
        set_style_sheet(heading, plain(c.text));
    for (QLabel* secondary : {subtitle, status, manual_hint, active_time, active_details})
        set_style_sheet(secondary, plain(c.muted));
    set_style_sheet(active_state, plain(c.green));
    set_style_sheet(
        game_combo,
        QStringLiteral("QComboBox { background:%1; color:%2; border:1px solid %3; border-radius:6px; padding:5px 8px; }"
                       "QComboBox:hover { border-color:%4; }"
                       "QComboBox QAbstractItemView { background:%5; color:%2; border:1px solid %3;"
                       " selection-background-color:%6; selection-color:%2; }")
            .arg(c.panel, c.text, c.border, c.border_strong, c.card, c.primary_soft));
    for (const auto& [key, row] : options) {
        set_style_sheet(row->label, plain(c.text));
        row->check->setThemeColors(c.primary_soft, accent, c.border_strong);
    }
    const QString profile_css =
        QStringLiteral(
            "QPushButton { background:%1; color:%2; border:1px solid %3; border-radius:7px; padding:4px 2px; }"
            "QPushButton:hover { border-color:%4; }"
            "QPushButton:checked { background:%5; border-color:%6; font-weight:700; }")
            .arg(c.card, c.text, c.border, c.border_strong, c.primary_soft, c.primary);
    for (const auto& [key, button] : profile_buttons)
        set_style_sheet(button, profile_css);
    // The 'g' format gives a size such as "9" or "9.5" with a point in any locale, as a style
    // sheet needs.
    const QString action_css =
        QStringLiteral("QPushButton { background:%1; color:%2; border:none; border-radius:8px; font:700 %3pt '%4'; }"
                       "QPushButton:hover { background:%5; }")
            .arg(accent, on_accent, QString::number(ui_pt(9), 'g', 6), UI_FONT_FAMILY(), c.border_strong);
    for (QPushButton* button : {start_btn, end_btn, browse_btn})
        set_style_sheet(button, action_css);
    for (const auto& [key, pair] : metric_labels) {
        set_style_sheet(pair.first, plain(c.muted));
        set_style_sheet(pair.second, plain(c.text));
    }
}

// ---- session record ----

bool GamingModePage::needs_recovery() const { return record && recoverable(*record); }

// Narrower than needs_recovery(), which holds for an active record too. It looks at the record
// alone: whether this page is watching the session is told by the timer.
bool GamingModePage::is_active() const
{
    if (!record || !record->is_object() || record->empty())
        return false;
    const auto it = record->find("state");
    return it != record->end() && it->is_string() && it->get_ref<const std::string&>() == "active";
}

// Needs a record, since it dereferences the optional. A missing or malformed "actions" is replaced
// by an empty object, so callers can write into it directly. The reference points into the record
// and dies when that is replaced.
Json& GamingModePage::actions()
{
    Json& value = (*record)["actions"];
    if (!value.is_object())
        value = Json::object();
    return value;
}

// A missing record, key or text value gives an empty string, which callers treat as "not known".
QString GamingModePage::record_text(const char* key) const
{
    if (!record || !record->is_object())
        return {};
    const auto it = record->find(key);
    return it != record->end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// Without a record there is nothing to write and the call succeeds. An error is remembered and a
// later success does not clear it; start_session resets it, so one failed write marks the rest of
// the session.
bool GamingModePage::_save()
{
    if (!record)
        return true;
    const WriteResult written = store.save(*record);
    if (!written) {
        m_save_error = written.error;
        return false;
    }
    return true;
}

// Writes the final form of an entry over the provisional one; the message is what makes it final.
// The returned flag speaks of the change and not of the save, so a caller that cares about the
// file checks m_save_error.
GamingModePage::ActionResult GamingModePage::_result(const QString& name, bool ok, const QString& message,
                                                     const Json& original)
{
    // The entry stays in memory whatever the save gives: a change that happened is still
    // recorded as applied, so the restore undoes it.
    actions()[str(name)] = Json{{"applied", ok}, {"message", str(message)}, {"original", original}};
    _save();
    return {ok, message};
}

// True means the lock is held and the file has no session waiting to be restored. On false the
// status line already gives the reason, and the caller just returns.
bool GamingModePage::take_session_file()
{
    const TextTable& t = *texts;
    QString error;
    switch (store.lock(&error)) {
    case GamingSessionStore::Lock::HeldElsewhere:
        status->setText(t["session_other_window"]);
        return false;
    case GamingSessionStore::Lock::Failed:
        status->setText(fill(t["session_save_failed"], {{QStringLiteral("error"), error}}));
        return false;
    case GamingSessionStore::Lock::Taken:
        break;
    }
    // A session that another copy of the program left unfinished after this page read the
    // file is offered for restore, never written over.
    if (auto left = store.load(); left && recoverable(*left)) {
        // The lock goes back at once, since the user may not press restore. _restore_record takes
        // it again and rereads the file then.
        store.unlock();
        record = std::move(left);
        status->setText(t["recovery_needed"]);
        start_btn->setText(t["restore_session"]);
        return false;
    }
    return true;
}

void GamingModePage::show_save_failure()
{
    status->setText(
        fill((*texts)["session_save_failed"], {{QStringLiteral("error"), m_save_error.value_or(QString())}}));
}

// ---- session start ----

void GamingModePage::start_session()
{
    // The same button starts and restores. A pending record is dealt with first, because a new one
    // would overwrite the values needed to undo it.
    if (needs_recovery()) {
        _restore_record();
        return;
    }
    const auto p = platform::current();
    const TextTable& t = *texts;
    // Checked again at this point because the file may have gone since it was selected.
    if (target_exe.isEmpty() || !p->files->isFile(str(target_exe))) {
        status->setText(t["invalid_game"]);
        return;
    }
    // The ticked keys are copied into the record, so the rest of the session follows the choice
    // made now and not the state of the rows.
    Json selected = Json::array();
    for (const auto& [key, row] : options)
        if (row->isChecked())
            selected.push_back(str(key));
    if (selected.empty()) {
        status->setText(t["select_optimization"]);
        return;
    }
    // Taken after the checks on the page, so a refused start does not leave the session file
    // locked.
    if (!take_session_file())
        return;

    // The whole record is on disk as "preparing" before the first change, so a crash at any later
    // step finds a file that recoverable() accepts. Start time is wall-clock time, which keeps its
    // meaning after the program restarts.
    Json fresh = Json::object();
    fresh["version"] = str(APP_VERSION);
    fresh["state"] = "preparing";
    fresh["target"] = str(target_exe);
    fresh["game"] = Json{{"name", str(selected_game.name)},
                         {"exe", str(selected_game.exe)},
                         {"provider", str(selected_game.provider)},
                         {"launch", str(selected_game.launch)}};
    fresh["profile"] = str(profile);
    fresh["selected"] = selected;
    fresh["started_at"] = p->clock->wallClock();
    fresh["actions"] = Json::object();
    fresh["closed_apps"] = Json::array();
    fresh["game_pid"] = nullptr;
    record = std::move(fresh);
    m_save_error.reset();
    if (!_save()) {
        // Nothing was changed yet: there is no session to undo.
        record.reset();
        store.unlock();
        show_save_failure();
        return;
    }

    const auto ticked = [&selected](const char* key) {
        return std::find(selected.begin(), selected.end(), Json(key)) != selected.end();
    };
    // "priority" is missing here because there is no game process yet; _tick applies it once the
    // game is listed. "memory" records an outcome but no original value, and the restore has no
    // step for it.
    const std::pair<const char*, std::function<ActionResult()>> sequence[] = {
        {"cpu", [this] { return _apply_cpu(); }},
        {"gpu", [this] { return _apply_gpu(); }},
        {"memory",
         [this] {
             const BoostResult r = boost->_apply_memory_boost();
             return _result(QStringLiteral("memory"), r.ok, r.message);
         }},
        {"network", [this] { return _apply_network(); }},
        {"apps", [this] { return _close_apps(); }},
    };
    QStringList messages;
    for (const auto& [name, run] : sequence) {
        if (!ticked(name))
            continue;
        ActionResult r;
        // An exception becomes a failed entry with its text, so one broken step does not stop the
        // others or leave the page half started.
        try {
            r = run();
        } catch (const std::exception& e) {
            r = _result(QString::fromUtf8(name), false, QString::fromUtf8(e.what()));
        }
        messages << (r.first ? QStringLiteral("✓ ") : QStringLiteral("⚠ ")) + r.second;
        // Tested after each step, because a step can succeed while its save fails. The restore
        // writes its own status text, so the save failure is shown after it.
        if (m_save_error) {
            // The file no longer describes what was changed: go no further and undo what the
            // in-memory record shows applied.
            _restore_record();
            show_save_failure();
            return;
        }
    }

    std::optional<QString> launch_error;
    const QString launch = selected_game.launch;
    // A game with a launch address is opened through the shell, which gives back no process id.
    // The session does not depend on one: the watch finds the game by its executable path.
    if (!launch.isEmpty()) {
        const auto opened = p->shell->openUri(str(launch));
        if (!opened)
            launch_error = error_text(opened.error());
        else
            (*record)["game_pid"] = nullptr;
    } else {
        platform::LaunchSpec spec;
        spec.program = str(target_exe);
        // The game starts in its own folder and not in this program's current directory.
        spec.workingDirectory = wp::dirName(spec.program);
        spec.newProcessGroup = true;
        const auto started = p->launcher->startDetached(spec);
        if (!started)
            launch_error = error_text(started.error());
        else
            (*record)["game_pid"] = *started;
    }
    // The settings were changed before the launch, so a failed launch has to undo them. The
    // message follows the restore for the same reason as above: the last text set is the one seen.
    if (launch_error) {
        _restore_record();
        status->setText(fill(t["launch_failed"], {{QStringLiteral("error"), *launch_error}}));
        return;
    }

    (*record)["state"] = "active";
    // A session that cannot be saved as active is undone, although the game has been started by
    // now; the game itself is left running.
    if (!_save()) {
        _restore_record();
        show_save_failure();
        return;
    }
    // Absence counts only after the game has been seen once, so a launcher that takes minutes to
    // bring it up does not end the session.
    _game_seen = false;
    _missing_since.reset();
    active_game->setText(!selected_game.name.isEmpty() ? selected_game.name
                                                       : qstr(wp::stem(wp::fileName(str(target_exe)))));
    // Shows the last five messages at most: with 3, max(0, 3 - 5) = 0 keeps them all, and with 7
    // the first two would be left out. The sequence has five steps, so a further one would push
    // out the oldest message.
    active_details->setText(messages.isEmpty() ? t["session_started"]
                                               : messages.mid(std::max<qsizetype>(0, messages.size() - 5)).join('\n'));
    views->setCurrentIndex(1);
    timer->start();
    // Fills in the time and the figures at once; the timer's first call comes a second later.
    _tick();
}

// The pattern of the steps that change a setting: read the old value, save it as a provisional
// entry, make the change, then save the outcome. If the old value cannot be read nothing is
// changed, since there would be nothing to go back to.
GamingModePage::ActionResult GamingModePage::_apply_cpu()
{
    const PowerSchemeReading reading = boost->_active_power_scheme();
    if (!reading.guid)
        return _result(QStringLiteral("cpu"), false, reading.error.value_or(QString()));
    const Json original = str(*reading.guid);
    // No "message" key here: that is how is_provisional knows that the outcome is still open.
    actions()["cpu"] = Json{{"applied", false}, {"original", original}};
    // Returns without _result, as the power plan is untouched. start_session sees the save error
    // and undoes the earlier steps.
    if (!_save())
        return {false, *m_save_error};
    // SCHEME_MIN is powercfg's alias for the High performance plan, meaning minimum power saving.
    // The restore recognises this plan by its GUID, so a change of plan here needs the matching
    // change there.
    const CommandResult switched = boost->_run_powercfg({QStringLiteral("/setactive"), QStringLiteral("SCHEME_MIN")});
    return _result(QStringLiteral("cpu"), !switched.failed(),
                   switched.failed() ? *switched.error : QStringLiteral("Piano High Performance attivo."), original);
}

GamingModePage::ActionResult GamingModePage::_apply_gpu()
{
    const GpuRegistryReading reading = BoostPage::_gpu_registry_value(target_exe);
    if (reading.error)
        return _result(QStringLiteral("gpu"), false, *reading.error);
    // A null original records that the game had no GPU preference. It differs from a failed read,
    // which has already returned above.
    const Json original = reading.value ? Json(str(*reading.value)) : Json(nullptr);
    actions()["gpu"] = Json{{"applied", false}, {"original", original}};
    if (!_save())
        return {false, *m_save_error};
    // The new data is computed from the old value. The restore repeats this computation from the
    // saved original to tell whether the registry still holds what the session wrote.
    if (const auto error =
            BoostPage::_set_gpu_registry_value(target_exe, BoostActions::high_performance_gpu_data(reading.value)))
        return _result(QStringLiteral("gpu"), false, *error);
    return _result(QStringLiteral("gpu"), true, QStringLiteral("Preferenza GPU ad alte prestazioni applicata."),
                   original);
}

GamingModePage::ActionResult GamingModePage::_apply_network()
{
    const CommandResult shown = boost->_run_netsh({"interface", "tcp", "show", "global"});
    const TcpGlobalSettings read = BoostPage::_parse_tcp_global(shown.output);
    // Both settings or neither: the array is [level, rss], for example ["normal","enabled"], and
    // the restore reads it by position. If one is missing the original is null.
    const Json original = read.level && read.rss ? Json::array({str(*read.level), str(*read.rss)}) : Json(nullptr);
    actions()["network"] = Json{{"applied", false}, {"original", original}};
    if (!_save())
        return {false, *m_save_error};
    // Without both old values nothing is set, because the change could not be undone. A null
    // original also fails the restore's check, so this entry leads to no netsh call there.
    if (shown.failed() || original.is_null())
        return _result(QStringLiteral("network"), false,
                       shown.failed() ? *shown.error : QStringLiteral("Impostazioni TCP non rilevate."), original);
    // The restore compares against these same two values, "normal" and "enabled", so both places
    // must change together.
    const CommandResult set =
        boost->_run_netsh({"interface", "tcp", "set", "global", "autotuninglevel=normal", "rss=enabled"});
    return _result(QStringLiteral("network"), !set.failed(),
                   set.failed() ? *set.error : QStringLiteral("Network Boost applicato."), original);
}

GamingModePage::ActionResult GamingModePage::_close_apps()
{
    const auto p = platform::current();
    // The name picks the candidates, path and command line serve the relaunch, and the creation
    // time proves that a process id still means the same process.
    const auto snapshot = p->processes->snapshot(platform::FieldName | platform::FieldExe | platform::FieldCmdline
                                                 | platform::FieldCreateTime);
    if (!snapshot)
        return _result(QStringLiteral("apps"), false, error_text(snapshot.error()));
    Json closed = Json::array();
    // Copies the whole list into the record before each save, so the file matches the local array
    // after an entry is added or taken back.
    const auto save_closed = [this, &closed] {
        (*record)["closed_apps"] = closed;
        return _save();
    };
    for (const auto& info : *snapshot) {
        const QString name = qstr(info.name.value_or(std::string())).toLower();
        const std::string exe = info.exe.value_or(std::string());
        // A process whose path is unknown is left running: it could not be started again.
        if (!APP_CANDIDATES().contains(name) || exe.empty())
            continue;
        // Element 0 stands for the program and the restore skips it, so the path alone means "no
        // arguments".
        Json cmdline = Json::array();
        if (info.cmdline && !info.cmdline->empty())
            for (const auto& arg : *info.cmdline)
                cmdline.push_back(arg);
        else
            cmdline.push_back(exe);
        // A process that has already ended or cannot be opened is passed over without an error.
        auto handle = p->processes->open(info.pid);
        if (!handle)
            continue;
        // The pid may have passed to another process since the listing.
        const auto listed =
            platform::isListedProcess(*p->processes, **handle, info.createTime, info.name.value_or(std::string()));
        if (!listed || !*listed)
            continue;
        // An app this program may not end (another machine's, or any on the host) is never
        // listed: a crash before its end was refused would leave it to the restore to start.
        if (!(*handle)->mayChange())
            continue;
        // Listed and saved before it is ended, so a crash right after the end still leaves it
        // to relaunch; the restore relaunches only what no longer runs.
        closed.push_back(Json{{"exe", exe}, {"cmdline", cmdline}, {"name", str(name)}});
        // The app has not been ended yet, so its entry is taken back. The loop stops too: ending
        // further apps without a saved entry would leave nothing to relaunch them from after a
        // crash.
        if (!save_closed()) {
            closed.erase(closed.end() - 1);
            break;
        }
        // An app that refused to end is still running, so its entry is removed from the file as
        // well as from the list.
        if (!(*handle)->terminate()) {
            closed.erase(closed.end() - 1);
            if (!save_closed())
                break;
        }
    }
    (*record)["closed_apps"] = closed;
    // Skipped after a failed write.
    if (!m_save_error)
        _save();
    // Zero closed apps is still a success. The relaunch works from "closed_apps" and not from this
    // entry, so no original value is passed.
    return _result(QStringLiteral("apps"), true,
                   QString::number(closed.size()) + QStringLiteral(" app in background chiuse."));
}

// ---- session watch ----

void GamingModePage::update_metrics(const MetricsSample& values)
{
    // Just stored here; _tick shows the figures, so the labels change at the timer's pace whatever
    // the rate of the samples.
    _last_metrics = values;
    _last_gpu = values.gpu;
}

// Does three things in order: elapsed time, figures, then the watch on the game. The early returns
// further down end just the watch, so the display has been refreshed by then.
void GamingModePage::_tick()
{
    if (!is_active())
        return;
    const auto p = platform::current();
    const double now = p->clock->wallClock();
    const auto started_it = record->find("started_at");
    // A start time that is missing or not a number gives an elapsed time of zero.
    const double started = started_it != record->end() && started_it->is_number() ? started_it->get<double>() : now;
    // A clock that was set back gives a negative difference, shown as zero. For 3725.9 seconds
    // trunc gives 3725: 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, so "01:02:05".
    const double diff = std::trunc(now - started);
    const long long elapsed = diff > 0 ? static_cast<long long>(diff) : 0;
    active_time->setText(two_digits(elapsed / 3600) + ":" + two_digits(elapsed % 3600 / 60) + ":"
                         + two_digits(elapsed % 60));

    const auto figure = [](const std::optional<int>& value) {
        return value ? QString::number(*value) + QStringLiteral("%") : QStringLiteral("—");
    };
    for (auto& [key, pair] : metric_labels) {
        // The GPU figure is kept apart from the others. A value that is absent shows as a dash and
        // not as 0%.
        const std::optional<int> value = key == u"GPU" ? _last_gpu : _last_metrics.value(key);
        pair.second->setText(figure(value));
    }

    // A listing that failed tells neither that the game runs nor that it has gone: the watch
    // stays as it is, so a process list that cannot be read never ends a session.
    const auto listed = _matching_game_processes();
    if (!listed)
        return;
    const std::vector<platform::ProcessInfo>& matches = *listed;
    if (!matches.empty()) {
        _game_seen = true;
        // One sighting cancels the countdown, so a game that restarts itself in time keeps the
        // session.
        _missing_since.reset();
        const Json selected = record->value("selected", Json::array());
        const bool wanted =
            selected.is_array() && std::find(selected.begin(), selected.end(), Json("priority")) != selected.end();
        const Json entry = actions().value("priority", Json::object());
        // Once applied, the priority is not touched again. A failed attempt is recorded as not
        // applied, so the next tick tries again for as long as the game is listed.
        if (!wanted || is_applied(entry))
            return;
        // If several processes run the same executable, the first one listed is raised, and the
        // record has room for that one alone.
        const platform::ProcessInfo& game = matches.front();
        const platform::Pid pid = game.pid;
        auto handle = p->processes->open(pid);
        if (!handle) {
            _result(QStringLiteral("priority"), false, error_text(handle.error()));
            return;
        }
        // A pid that passed to another process since the listing is left alone; the next
        // tick lists the game again.
        if (const auto listed =
                platform::isListedProcess(*p->processes, **handle, game.createTime, game.name.value_or(std::string()));
            !listed || !*listed)
            return;
        // The old class must be known before the raise; without it the restore would have nothing
        // to put back.
        const auto previous = (*handle)->priorityClass();
        if (!previous) {
            _result(QStringLiteral("priority"), false, error_text(previous.error()));
            return;
        }
        // The pid and the class to put back reach the disk before the raise, so a crash right
        // after it still leaves what to undo.
        (*record)["priority_pid"] = pid;
        (*record)["priority_created"] = *game.createTime;  // known: isListedProcess refuses otherwise
        (*record)["priority_name"] = game.name.value_or(std::string());
        actions()["priority"] = Json{{"applied", false}, {"original", *previous}};
        std::optional<QString> failure;
        // A failed save skips the raise: the else branch runs only when the original class is on
        // disk.
        if (!_save())
            failure = m_save_error.value_or(QString());
        else if (const auto raised = (*handle)->setPriorityClass(platform::priority::AboveNormal); !raised)
            failure = error_text(raised.error());
        // The process was not raised, so its identity is taken out of the record; without a pid
        // the restore leaves priorities alone.
        if (failure) {
            for (const char* key : {"priority_pid", "priority_created", "priority_name"})
                record->erase(key);
            _result(QStringLiteral("priority"), false, *failure);
            return;
        }
        _result(QStringLiteral("priority"), true, QStringLiteral("Priorità Above Normal applicata."), *previous);
    } else if (_game_seen) {
        // Monotonic time is used so that a change of the system clock cannot end the session. If
        // the game is first missed at 100.0, a tick at 114.9 does nothing and one at 115.0 or
        // later ends the session.
        const double mono = p->clock->monotonic();
        if (!_missing_since)
            _missing_since = mono;
        else if (mono - *_missing_since >= 15.0)
            end_session();
    }
}

// nullopt means the processes could not be listed; an empty list means the game is not running or
// no target is known. _tick depends on the difference, because just the second may start the
// countdown.
std::optional<std::vector<platform::ProcessInfo>> GamingModePage::_matching_game_processes() const
{
    // During a session the record's target is the game; a scan ending meanwhile may have
    // changed the page's selection.
    QString target = record_text("target");
    if (target.isEmpty())
        target = target_exe;
    std::vector<platform::ProcessInfo> found;
    if (target.isEmpty())
        return found;
    const auto p = platform::current();
    // Both sides are made absolute against the same directory and reduced to the same kind of key,
    // so two spellings of one path can still match.
    const std::string cwd = p->env->currentDirectory();
    const std::string key = wp::comparisonKey(wp::absolute(str(target), cwd));
    // The path is what is matched; name and creation time are asked for because _tick passes them
    // to isListedProcess.
    const auto snapshot = p->processes->snapshot(platform::FieldExe | platform::FieldName | platform::FieldCreateTime);
    if (!snapshot)
        return std::nullopt;
    for (const auto& info : *snapshot)
        if (info.exe && !info.exe->empty() && wp::comparisonKey(wp::absolute(*info.exe, cwd)) == key)
            found.push_back(info);
    return found;
}

// ---- restore, end, recovery ----

void GamingModePage::_restore_record()
{
    // Reached from the end button, the watch, the start button after a crash, and each failed
    // start. It must therefore cope with a record at any stage: a step without a usable entry is
    // skipped and does not count as a failure.
    if (!record || !record->is_object() || record->empty())
        return;
    if (!store.holds_lock()) {
        // A record found at start-up: recovering it makes this page the session's owner.
        // A lock that cannot be taken at all does not stop the undo: the machine matters
        // more than the file.
        if (store.lock() == GamingSessionStore::Lock::HeldElsewhere) {
            // Nothing has been undone and the record is kept, so the user can try again later.
            status->setText((*texts)["session_other_window"]);
            return;
        }
        // No other copy of the program can change the file now, so what it holds is the
        // latest word on the session; one deleted meanwhile leaves this page's copy to undo.
        if (auto on_disk = store.load(); on_disk && recoverable(*on_disk))
            record = std::move(on_disk);
    }
    // The session stops being watched before the undo begins. It stays stopped if the restore has
    // to be repeated.
    timer->stop();
    const auto p = platform::current();
    QStringList failed;
    (*record)["state"] = "restoring";
    _save();  // a failed write does not stop the undo: the machine matters more than the file

    // A copy, so the dropped entries can be erased from the record further down without changing
    // what the steps read.
    const Json acts = record->value("actions", Json::object());
    // A missing or malformed entry comes back as an empty object, which is neither applied nor
    // provisional, so the step that asked is skipped.
    const auto entry = [&acts](const char* name) {
        const auto it = acts.is_object() ? acts.find(name) : acts.end();
        return it != acts.end() && it->is_object() ? *it : Json::object();
    };
    // An applied entry is undone outright. One written ahead of its change is undone only when
    // the value is still what the session would have set, so that a crash before the change
    // never replaces a value the session did not write; otherwise the entry is dropped.
    QStringList dropped;
    // For an applied entry the check is not called at all, which saves a read of the setting.
    // Example: a provisional "cpu" entry while the active plan is not High performance means the
    // switch did not happen, so the name goes to dropped. Callers test this last, after the saved
    // values have passed their own checks.
    const auto wanted = [&dropped](const char* name, const Json& e, const std::function<bool()>& session_value) {
        if (is_applied(e) || session_value())
            return true;
        dropped << QString::fromUtf8(name);
        return false;
    };
    const std::string target = str(record_text("target"));

    // Priority: only on the very process that was raised (its pid, creation time and name),
    // still running the game. A record without the creation time names no process surely.
    if (const Json e = entry("priority"); is_applied(e) || is_provisional(e)) {
        // The number comes from a file: negative values and fractions are not unsigned, zero is
        // refused, and anything above 32 bits would be cut to another process's id by the cast
        // below.
        const auto pid_it = record->find("priority_pid");
        const Json created = record->value("priority_created", Json());
        const Json name = record->value("priority_name", Json());
        const Json original = e.value("original", Json(platform::priority::Normal));
        const bool valid_pid = pid_it != record->end() && pid_it->is_number_unsigned()
            && pid_it->get<std::uint64_t>() > 0 && pid_it->get<std::uint64_t>() <= 0xFFFFFFFFu;
        const bool valid_class =
            original.is_number_unsigned() && platform::priority::isValidClass(original.get<std::uint32_t>());
        if (valid_pid && valid_class && !target.empty()) {
            const auto pid = static_cast<platform::Pid>(pid_it->get<std::uint64_t>());
            auto handle = p->processes->open(pid);
            // The path is read afresh from the running process and compared with the target.
            const auto exe = p->processes->exePath(pid);
            const std::string cwd = p->env->currentDirectory();
            const auto listed = handle && created.is_number() && name.is_string()
                ? platform::isListedProcess(*p->processes, **handle, created.get<double>(), name.get<std::string>())
                : platform::Result<bool>(false);
            if (handle && listed && *listed && exe
                && wp::comparisonKey(wp::absolute(*exe, cwd)) == wp::comparisonKey(wp::absolute(target, cwd))
                && wanted("priority", e, [&handle] {
                       // A class that cannot be read becomes 0, which does not equal Above Normal,
                       // so a provisional entry is dropped.
                       return (*handle)->priorityClass().value_or(0) == platform::priority::AboveNormal;
                   })) {
                const auto set = (*handle)->setPriorityClass(original.get<std::uint32_t>());
                // A process that has gone or denies access is not reported to the user; other
                // errors are.
                if (!set && set.kind() != platform::ErrorKind::NotFound
                    && set.kind() != platform::ErrorKind::AccessDenied)
                    failed << QStringLiteral("priority");
            }
        }
    }
    if (const Json e = entry("network"); is_applied(e) || is_provisional(e)) {
        // The saved texts go into a netsh command line, so just these known words are let through.
        // A word missing from the lists would leave the setting as the session made it.
        static const QStringList levels{"disabled", "highlyrestricted", "restricted", "normal", "experimental"};
        static const QStringList states{"enabled", "disabled"};
        const Json original = e.value("original", Json());
        if (original.is_array() && original.size() == 2 && original[0].is_string() && original[1].is_string()
            && levels.contains(qstr(original[0].get<std::string>()))
            && states.contains(qstr(original[1].get<std::string>())) && wanted("network", e, [this] {
                   const TcpGlobalSettings now =
                       BoostPage::_parse_tcp_global(boost->_run_netsh({"interface", "tcp", "show", "global"}).output);
                   // Both values must still be the session's. If the output cannot be parsed they
                   // do not match, and a provisional entry is dropped.
                   return now.level == u"normal" && now.rss == u"enabled";
               })) {
            const CommandResult r = boost->_run_netsh({"interface", "tcp", "set", "global",
                                                       "autotuninglevel=" + qstr(original[0].get<std::string>()),
                                                       "rss=" + qstr(original[1].get<std::string>())});
            if (r.failed())
                failed << QStringLiteral("network");
        }
    }
    if (const Json e = entry("gpu"); is_applied(e) || is_provisional(e)) {
        const Json original = e.value("original", Json());
        // Null is a valid original, meaning that no value existed, and is passed on as an empty
        // optional. Any other type than text is refused.
        if (is_full_path(target) && (original.is_null() || original.is_string())) {
            const std::optional<QString> data =
                original.is_string() ? std::optional(qstr(original.get<std::string>())) : std::nullopt;
            if (wanted("gpu", e,
                       [&target, &data] {
                           // An unreadable registry value counts as not the session's own, so a
                           // provisional change is left alone.
                           const GpuRegistryReading now = BoostPage::_gpu_registry_value(qstr(target));
                           return !now.error && now.value == BoostActions::high_performance_gpu_data(data);
                       })
                && BoostPage::_set_gpu_registry_value(qstr(target), data))
                failed << QStringLiteral("GPU");
        }
    }
    if (const Json e = entry("cpu"); is_applied(e) || is_provisional(e)) {
        const Json original = e.value("original", Json());
        // The check on the GUID keeps any other text in the file out of the powercfg command.
        if (original.is_string() && is_scheme_guid(qstr(original.get<std::string>())) && wanted("cpu", e, [this] {
                return boost->_active_power_scheme().guid == BoostActions::HIGH_PERFORMANCE_SCHEME;
            })) {
            const CommandResult r =
                boost->_run_powercfg({QStringLiteral("/setactive"), qstr(original.get<std::string>())});
            if (r.failed())
                failed << QStringLiteral("CPU");
        }
    }
    // Matters when the record is kept for another attempt: a dropped entry is not examined again,
    // while applied ones stay and are undone once more.
    if (const auto kept = record->find("actions"); kept != record->end() && kept->is_object())
        for (const QString& name : dropped)
            kept->erase(str(name));

    // Holds the paths of the running programs, so that an app the user or the system has started
    // again is not started twice.
    std::set<std::string> running;
    const auto snapshot = p->processes->snapshot(platform::FieldExe);
    if (snapshot)
        for (const auto& info : *snapshot)
            if (info.exe && !info.exe->empty()) {
                std::string folded = wp::foldCase(*info.exe);
                // Slashes are unified after the case is folded: "C:/Apps/Dropbox.exe" and
                // "c:\apps\dropbox.exe" give one key. The lookup below builds its key in the same
                // two steps.
                std::replace(folded.begin(), folded.end(), '/', '\\');
                running.insert(folded);
            }
    // Without a listing no app is known to be gone, and one that still runs is never started
    // a second time: those apps are named, and the record is kept so that the next restore
    // starts them once the processes can be listed.
    QStringList unknown;
    // A list of the wrong type is treated as empty, and a malformed item is skipped without
    // affecting the others.
    const Json apps = record->value("closed_apps", Json::array());
    for (const Json& app : apps.is_array() ? apps : Json::array()) {
        if (!app.is_object() || !app.value("exe", Json()).is_string() || !app.value("name", Json()).is_string())
            continue;
        const std::string exe = app["exe"].get<std::string>();
        const std::string name = wp::foldCase(app["name"].get<std::string>());
        // Only the known background apps, started as themselves: the file cannot make the
        // program run anything else.
        const std::string file = wp::foldCase(wp::fileName(exe));
        if (exe.empty() || !is_full_path(exe) || file != name || !APP_CANDIDATES().contains(qstr(file)))
            continue;
        // An app removed during the session is passed over in silence. This comes before the test
        // of the listing, so a file that no longer exists cannot keep the record waiting.
        if (!p->files->isFile(exe))
            continue;
        if (!snapshot) {
            unknown << qstr(wp::fileName(exe));
            continue;
        }
        std::string folded = wp::foldCase(exe);
        std::replace(folded.begin(), folded.end(), '/', '\\');
        if (running.count(folded))
            continue;
        platform::LaunchSpec spec;
        spec.program = exe;
        // The checked path becomes argument 0, and the copy starts at 1: a saved
        // ["Dropbox.exe","/x"] gives the full path followed by "/x". What the file held as element
        // 0 is not used.
        spec.argv = {exe};
        const Json cmdline = app.value("cmdline", Json::array());
        if (cmdline.is_array())
            for (std::size_t i = 1; i < cmdline.size(); ++i)
                if (cmdline[i].is_string())
                    spec.argv.push_back(cmdline[i].get<std::string>());
        spec.workingDirectory = wp::dirName(exe);
        spec.newProcessGroup = true;
        (void)p->launcher->startDetached(spec);
    }

    // Leaves the record and its "restoring" state in place, so needs_recovery() still holds and
    // the next press runs the restore again. The names are captured by reference, so callers add
    // theirs before they call it.
    const auto keep_for_retry = [this, &failed] {
        failed.removeDuplicates();
        status->setText(
            fill((*texts)["restore_incomplete"], {{QStringLiteral("names"), failed.join(QStringLiteral(", "))}}));
        start_btn->setText((*texts)["restore_session"]);
    };
    if (!unknown.isEmpty()) {
        failed << unknown;
        keep_for_retry();
        return;
    }
    // The file is cleared before the record is dropped: in the other order a failure here would
    // leave a session on disk that this page no longer knows.
    if (const WriteResult cleared = store.clear(); !cleared) {
        // The file still offers the session again; keep the record so the next press
        // retries.
        failed << QStringLiteral("session file");
        keep_for_retry();
        return;
    }
    // The lock is released only after the file is cleared; earlier, another copy of the program
    // could read the finished session and restore it a second time.
    record.reset();
    store.unlock();
    _game_seen = false;
    _missing_since.reset();
    views->setCurrentIndex(0);
    start_btn->setText((*texts)["start_gaming"]);
    failed.removeDuplicates();
    status->setText(failed.isEmpty() ? (*texts)["session_restored"]
                                     : fill((*texts)["restore_incomplete"],
                                            {{QStringLiteral("names"), failed.join(QStringLiteral(", "))}}));
}

void GamingModePage::end_session() { _restore_record(); }

void GamingModePage::shutdown()
{
    // Covers any record in the active state, including one that a crash left behind. Records still
    // "preparing" or "restoring" stay in the file and are offered at the next start.
    if (is_active())
        _restore_record();
}

// ---- game list ----

void GamingModePage::scan_games()
{
    // One scan at a time. The flag is set here and cleared in _games_found, so each path that sets
    // it must end there.
    if (_scan_busy)
        return;
    _scan_busy = true;
    game_combo->setEnabled(false);
    status->setText((*texts)["detecting_games"]);
    // The thread gets copies of the function and the emitter's pointer and does not touch the
    // page. The emitter outlives it: the job is a member and joins when destroyed, before QObject
    // deletes the page's children.
    const Discover discover = game_discovery();
    GameScanEmitter* emitter = _scan_emitter;
    auto body = [discover, emitter](JobControl& control) {
        GameList games;
        try {
            games = discover([&control] { return control.stop_requested(); });
        } catch (...) {
            // Always answer, so the page never stays scanning.
            games.clear();
        }
        // After a stop request the page is on its way out, so no result is sent.
        if (!control.stop_requested()) {
            const QtPostScope posting;
            emit emitter->finished(games);
        }
    };
    // start refuses while the earlier thread has not been joined. The busy flag is already clear
    // at that point, so the wait is for a thread with no scanning left to do.
    if (!m_scan_job.start(body)) {
        // The previous scan has delivered and is only returning: wait for it, then start.
        m_scan_job.join();
        // If the job still does not start, an empty result is delivered by hand; without it the
        // page would stay busy and refuse further scans.
        if (!m_scan_job.start(body))
            _games_found({});
    }
}

void GamingModePage::_games_found(const GameList& games)
{
    _scan_busy = false;
    const TextTable& t = *texts;
    // Clearing and refilling change the current row, which would call _game_selected with
    // half-built contents.
    game_combo->blockSignals(true);
    game_combo->clear();
    if (!games.isEmpty()) {
        // The whole entry travels with its row, so a selection needs no second list to be kept in
        // step with the combo box.
        for (const GameEntry& game : games)
            game_combo->addItem(game.name + SEPARATOR + game.provider, QVariant::fromValue(game));
        game_combo->setEnabled(true);
        game_combo->setCurrentIndex(0);
        game_combo->blockSignals(false);
        // A scan ending during this page's running session never re-targets it; a record
        // left "active" by a crash is no running session.
        if (!is_active() || !timer->isActive())
            _game_selected(0);
        // Set after the selection, which writes a status of its own; the number of games found is
        // what should remain visible.
        status->setText(fill(t["games_found"], {{QStringLiteral("count"), QString::number(games.size())}}));
    } else {
        game_combo->addItem(t["no_games_auto"], QVariant());
        game_combo->setEnabled(false);
        game_combo->blockSignals(false);
        status->setText(t["no_games"]);
    }
}

void GamingModePage::_game_selected(int index)
{
    // Notices, and the index -1 of an empty list, carry no GameEntry, so they leave the current
    // game as it was.
    const QVariant data = game_combo->itemData(index);
    if (data.metaType() != QMetaType::fromType<GameEntry>())
        return;
    const GameEntry game = data.value<GameEntry>();
    const auto p = platform::current();
    // A manifest can name a file that is no longer there; such an entry does not become the
    // target.
    if (game.exe.isEmpty() || !p->files->isFile(str(game.exe)))
        return;
    selected_game = game;
    // Stored as an absolute path, so a later change of the current directory cannot make it mean
    // another file.
    target_exe = qstr(wp::absolute(str(game.exe), p->env->currentDirectory()));
    status->setText(fill((*texts)["named_game_selected"], {{QStringLiteral("name"), game.name}}));
}

void GamingModePage::_choose_game()
{
    const TextTable& t = *texts;
    const QString chosen = open_file_dialog()(this, t["choose_game_title"], QStringLiteral("Windows programs (*.exe)"));
    // A cancelled dialog changes nothing, so an earlier choice stays in force.
    if (chosen.isEmpty())
        return;
    const auto p = platform::current();
    // The dialog answers with a host path; the program keeps the Windows form.
    std::string windows = p->files->fromHost(str(chosen));
    // If the conversion gives nothing, the path is used as the dialog returned it.
    if (windows.empty())
        windows = str(chosen);
    target_exe = qstr(wp::absolute(windows, p->env->currentDirectory()));
    const QString name = qstr(wp::stem(wp::fileName(str(target_exe))));
    // The empty launch text makes start_session run the executable directly and not through a
    // launcher.
    selected_game = GameEntry{name, target_exe, t["manual_provider"], QString()};
    // The selection is complete at this point. With signals on, _game_selected would run for the
    // same game and put its own text in the status line.
    game_combo->blockSignals(true);
    game_combo->setEnabled(true);
    game_combo->insertItem(0, name + SEPARATOR + selected_game.provider, QVariant::fromValue(selected_game));
    game_combo->setCurrentIndex(0);
    game_combo->blockSignals(false);
    status->setText(t["game_selected"]);
}

// ---- profiles ----

void GamingModePage::_apply_profile(const QString& key)
{
    profile = key;
    // Ticking a row fires toggled. Without this flag _option_changed would take it for the user's
    // doing and switch to "custom" in the middle of the loop.
    _setting_profile = true;
    QStringList ticked;
    bool known = false;
    for (const auto& [name, set] : PROFILES())
        if (name == key) {
            ticked = set;
            known = true;
        }
    // For "custom" or an unknown name the set is what is ticked now, so the loop below changes
    // nothing.
    if (!known)
        for (const auto& [name, row] : options)
            if (row->isChecked())
                ticked << name;
    // "recommended" ticks cpu, gpu, priority and apps and clears memory and network. "custom"
    // skips the loop and keeps the rows as the user left them.
    if (key != u"custom")
        for (const auto& [name, row] : options)
            row->setChecked(ticked.contains(name));
    for (const auto& [name, button] : profile_buttons)
        button->setChecked(name == key);
    _setting_profile = false;
}

// A tick by hand makes the profile "custom": clearing "apps" under "recommended" keeps cpu, gpu
// and priority ticked and moves the highlight to the Custom button.
void GamingModePage::_option_changed(bool)
{
    if (!_setting_profile)
        _apply_profile(QStringLiteral("custom"));
}

}  // namespace zaruza
