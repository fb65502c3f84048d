/*
 * Lets the user tick Windows apps, by preset or by hand, and removes them with one PowerShell run.
 * _selected_keys is the selection that a removal reads; the rows mirror it and report back through
 * _manual_changed, which stays quiet while _applying_preset is set. _strip_it confirms, builds the
 * script and starts _removal_job, whose result comes back through _removal_finished. The count
 * label is shared by the selection count, the running notice and the outcomes, so the last writer
 * wins and the order of calls matters. _build has to run before anything that touches a widget.
 */
#include "debloat/debloat_window.h"

#include "core/docking.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "debloat/debloat_check_row.h"
#include "platform/platform.h"
#include "widgets/geometry.h"
#include "widgets/style_sheet.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace zaruza {

using namespace Qt::StringLiterals;

namespace {

// A point size as a style sheet writes it: the shortest form, at most six significant digits.
QString sheet_number(double value) { return QString::number(value, 'g', 6); }

// The quotes keep a family name that contains spaces together as one value in a style sheet.
QString quoted_family() { return u'\'' + UI_FONT_FAMILY() + u'\''; }

}  // namespace

// The order of the steps matters: the names are settled first, the widgets are built, then they
// are themed, scaled and at last docked, because docking uses the final width.
DebloatWindow::DebloatWindow(QWidget* owner_widget)
    : QMainWindow(owner_widget), _removal_job(this, QStringLiteral("ZARUZA-Debloat"))
{
    owner = owner_widget;
    theme = owner ? owner->property("theme").toString() : QString();
    lang = owner ? owner->property("lang").toString() : QString();
    // Both names are checked before the first at() lookup in apply_theme and _refresh_count; one
    // that the tables do not hold is replaced by light or ita.
    if (!THEMES().find(theme))
        theme = u"light"_s;
    if (!TEXTS().contains(lang))
        lang = u"ita"_s;
    setWindowTitle(u"ZARUZA — DEBLOAT"_s);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    // The window itself paints nothing, so the desktop shows through outside the rounded corners
    // of debloatRoot.
    setAttribute(Qt::WA_TranslucentBackground, true);
    // The object outlives a close, so the ticks and a running removal are kept, and showEvent can
    // present an outcome that arrived in between.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(ui_px(760), ui_px(761));
    resize(ui_px(760), ui_px(761));
    _selected_keys.clear();
    _applying_preset = false;
    _build();
    apply_theme(theme, lang);
    // The sizes in _build are plain numbers, unlike the ui_px values above. The scale factor
    // reaches them through this call, which therefore has to follow _build.
    apply_geometry_scale(centralWidget(), UI_SCALE());
    _place_right();
}

DebloatWindow::~DebloatWindow()
{
    // A removal still running is waited for: ending PowerShell in the middle of a package
    // removal could leave that package half-removed. Nothing it delivers reaches this window
    // any more.
    _removal_job.join();
}

// Creates every widget once, with English captions that apply_theme replaces straight afterwards.
// No row is ticked here, which agrees with the empty _selected_keys set by the constructor.
void DebloatWindow::_build()
{
    auto* central = new QWidget(this);
    central->setObjectName(u"debloatRoot"_s);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(16, 14, 16, 16);
    root->setSpacing(10);

    auto* heading = new QHBoxLayout();
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(8);
    title = new QLabel(u"Debloat"_s, central);
    title->setFont(ui_font(11, QFont::Bold));
    close_btn = new QPushButton(u"×"_s, central);
    close_btn->setFixedSize(28, 28);
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    heading->addWidget(title);
    heading->addStretch(1);
    heading->addWidget(close_btn);
    root->addLayout(heading);

    notice = new QLabel(u"Recommended for fresh Windows installations. Select the Windows apps you want to remove."_s,
                        central);
    notice->setWordWrap(true);
    notice->setFont(ui_font(8));
    root->addWidget(notice);

    auto* presets = new QHBoxLayout();
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(6);
    // A button group is exclusive by default, so checking one preset unchecks the previous one.
    // The other methods rely on this and never uncheck a preset themselves.
    preset_group = new QButtonGroup(this);
    const QList<QPair<QString, QString>> preset_captions{{u"minimal"_s, u"Minimal"_s},
                                                         {u"recommended"_s, u"Recommended"_s},
                                                         {u"extreme"_s, u"Extreme"_s},
                                                         {u"custom"_s, u"Custom"_s}};
    for (const auto& [key, caption] : preset_captions) {
        auto* button = new QPushButton(caption, central);
        button->setCheckable(true);
        button->setFixedHeight(34);
        button->setCursor(Qt::PointingHandCursor);
        preset_group->addButton(button);
        preset_buttons.append({key, button});
        // The clicked signal comes from a click and not from setChecked, so checking a preset in
        // code does not run _preset_clicked. The lambda holds its own copy of the key, which
        // outlives the loop.
        connect(button, &QPushButton::clicked, this, [this, key = key] { _preset_clicked(key); });
        presets->addWidget(button);
    }
    root->addLayout(presets);

    scroll = new QScrollArea(central);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget();
    grid = new QGridLayout(list);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    // Fills the grid row by row in catalogue order, three to a row: index 7 lands in row 7 / 3 =
    // 2, column 7 % 3 = 1.
    for (qsizetype i = 0; i < APPS.size(); ++i) {
        const DebloatApp& app = APPS[i];
        // The row is created without a parent; adding it to the grid, which is already installed
        // on the list widget, makes it a child of that widget and so settles who deletes it.
        auto* row = new DebloatCheckRow(app.label);
        row->setMinimumHeight(30);
        checks.append({app.key, row});
        connect(row, &DebloatCheckRow::toggled, this,
                [this, key = app.key](bool state) { _manual_changed(key, state); });
        grid->addWidget(row, static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    scroll->setWidget(list);
    // With a stretch of 1 the list takes the spare height, while the heading, the presets and the
    // bottom line keep theirs.
    root->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(10);
    count = new QLabel(u"0 apps selected for removal"_s, central);
    count->setFont(ui_font(8));
    // The line also carries error texts from the system: never markup, and a long one wraps
    // rather than being cut.
    count->setTextFormat(Qt::PlainText);
    count->setWordWrap(true);
    strip = new QPushButton(u"Strip It"_s, central);
    strip->setFixedSize(130, 40);
    strip->setCursor(Qt::PointingHandCursor);
    connect(strip, &QPushButton::clicked, this, [this] { _strip_it(); });
    // The line takes the room the stretch would take, so a long message wraps across it.
    bottom->addWidget(count, 1);
    bottom->addWidget(strip);
    root->addLayout(bottom);

    setCentralWidget(central);
    // Programmatically, so no preset is applied.
    preset_button(u"custom"_s)->setChecked(true);
}

// Gives null for an unknown key. The callers use the result unchecked, so the four keys listed in
// _build and the literals passed here have to be changed together.
QPushButton* DebloatWindow::preset_button(const QString& key) const
{
    for (const auto& [name, button] : preset_buttons)
        if (name == key)
            return button;
    return nullptr;
}

void DebloatWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Docked again at every show, because the owner may have moved or changed screens while this
    // window was hidden.
    _place_right();
    if (_unseen_outcome) {
        // Copied and cleared before it is shown, because _show_outcome may store the outcome
        // again; a reset after the call would wipe that new copy.
        const RemovalOutcome outcome = *_unseen_outcome;
        _unseen_outcome.reset();
        _show_outcome(outcome);
    }
}

void DebloatWindow::_place_right()
{
    // The size is settled first because dock_position is given the window's width. Without an
    // owner the window is resized but stays where it is.
    adjustSize();
    if (!owner)
        return;
    const QScreen* screen = owner->screen();
    // The available geometry leaves out areas such as the taskbar. If the owner has no screen, the
    // position is worked out from its frame alone.
    move(dock_position(owner->frameGeometry(),
                       screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt, width()));
}

// Replaces the whole selection by the preset's set, so earlier manual picks are dropped. Custom
// has no set: it leaves the ticks as they are and only refreshes the count and the button styles.
void DebloatWindow::_preset_clicked(const QString& preset)
{
    if (_applying_preset)
        return;
    {
        // Cleared on every way out, so the window never stays deaf to manual changes.
        QScopedValueRollback<bool> guard(_applying_preset, true);
        if (preset != u"custom") {
            const QSet<QString>* keys = preset == u"minimal" ? &MINIMAL
                : preset == u"recommended"                   ? &RECOMMENDED
                : preset == u"extreme"                       ? &EXTREME
                                                             : nullptr;
            if (!keys)
                return;
            // The set is assigned before the rows are touched. Each row that changes still emits
            // toggled, but _manual_changed returns at once under the guard; otherwise the first
            // change would move the checked button from the chosen preset to Custom.
            _selected_keys = *keys;
            for (const auto& [key, row] : checks)
                row->setChecked(_selected_keys.contains(key));
        }
    }
    _refresh_count();
    _refresh_preset_styles();
}

// Takes one row's new state into the selection. It runs for a press on a row and also for the
// unticking after a completed removal.
void DebloatWindow::_manual_changed(const QString& key, bool state)
{
    if (_applying_preset)
        return;
    if (state)
        _selected_keys.insert(key);
    else
        _selected_keys.remove(key);
    // Any single change counts as Custom, even when the resulting set happens to equal a preset;
    // the sets are not compared.
    preset_button(u"custom"_s)->setChecked(true);
    _refresh_count();
    _refresh_preset_styles();
}

// While a removal runs, the line keeps telling about it, so a change of theme or language in the
// meantime translates the notice instead of replacing it with a count.
void DebloatWindow::_refresh_count()
{
    const TextTable& t = TEXTS().at(lang);
    if (_removal_running)
        count->setText(t[_close_after_removal ? u"debloat_close_waits"_s : u"debloat_running"_s]);
    else
        count->setText(fill(t[u"selected_apps"_s], {{u"count"_s, QString::number(_selected_keys.size())}}));
}

void DebloatWindow::_refresh_preset_styles()
{
    for (const auto& [key, button] : preset_buttons) {
        // The window sheet picks the highlighted look through the selector [active='true'].
        // Changing a dynamic property does not restyle a widget by itself, so the style has to be
        // removed and applied again.
        button->setProperty("active", button->isChecked());
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void DebloatWindow::apply(const ThemeColors& colors, const TextTable& texts)
{
    // The table's identity is tried first. A copy has no name, so it is compared by content with
    // signature and dark, and whatever matches neither becomes light.
    QString name = THEMES().name_of(colors);
    if (name.isEmpty())
        name = colors == THEMES().signature ? u"signature"_s : colors == THEMES().dark ? u"dark"_s : u"light"_s;
    const QString code = TEXTS().code_of(texts);
    // Texts that are not a registered table keep the current language instead of falling back to a
    // default.
    apply_theme(name, code.isEmpty() ? lang : code);
}

// Both names must exist in the tables, since they go straight into at(). They are stored first
// because _refresh_count and later messages look up their texts through lang. The constructor
// passes the members themselves, which makes the two assignments harmless self-assignments.
void DebloatWindow::apply_theme(const QString& theme_name, const QString& lang_code)
{
    // 1. The theme and language, and their tables.
    theme = theme_name;
    lang = lang_code;
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    const bool signature = theme == u"signature";
    const bool dark = theme == u"dark";

    // 2. Captions; "Minimal" and "Extreme" read the same in every language.
    title->setText(t[u"debloat"_s]);
    notice->setText(t[u"debloat_notice"_s]);
    preset_button(u"minimal"_s)->setText(u"Minimal"_s);
    preset_button(u"recommended"_s)->setText(t[u"recommended"_s]);
    preset_button(u"extreme"_s)->setText(u"Extreme"_s);
    preset_button(u"custom"_s)->setText(t[u"custom"_s]);
    strip->setText(t[u"strip_it"_s]);

    // 3. The count line, which replaces any removal message.
    _refresh_count();

    // 4. The window sheet, inherited by every widget and by the confirmation dialog.
    set_style_sheet(this,
                    u"QMainWindow{background:transparent;border:none;} "_s + u"QWidget#debloatRoot{background:"_s
                        + c.window + u";border:none;border-radius:12px;} "_s + u"QWidget{font-family:"_s
                        + quoted_family() + u";} "_s + u"QScrollArea{background:"_s + c.card + u";border:1px solid "_s
                        + c.border + u";border-radius:9px;} "_s + u"QScrollArea > QWidget > QWidget{background:"_s
                        + c.card + u";} "_s + u"QPushButton{background:"_s + c.card + u";color:"_s + c.text
                        + u";border:1px solid "_s + c.border + u";border-radius:7px;padding:4px 9px;} "_s
                        + u"QPushButton:hover{border-color:"_s + c.border_strong + u";} "_s
                        + u"QPushButton[active='true']{background:"_s + c.primary_soft + u";border-color:"_s + c.primary
                        + u";font-weight:700;}"_s);

    // 5. Rows.
    const QString selection_accent = dark ? c.ring : signature ? c.green : c.primary;
    const QString row_sheet = u"QFrame{background:transparent;border:none;} QLabel{color:"_s + c.text
        + u";background:transparent;border:none;}"_s;
    for (const auto& [key, row] : checks) {
        set_style_sheet(row, row_sheet);
        row->setThemeColors(c.primary_soft, selection_accent, c.border_strong);
    }

    // 6. Labels.
    set_style_sheet(title, u"color:"_s + c.text + u";background:transparent;border:none;"_s);
    set_style_sheet(notice, u"color:"_s + c.muted + u";background:transparent;border:none;"_s);
    set_style_sheet(count, u"color:"_s + c.muted + u";background:transparent;border:none;"_s);

    // 7. The scroll area; its handle is never green.
    const QString scroll_accent = dark ? c.ring : c.primary;
    set_style_sheet(scroll,
                    u"QScrollArea{background:"_s + c.card + u";border:1px solid "_s + c.border
                        + u";border-radius:9px;} "_s
                        + u"QScrollBar:vertical{width:7px;background:transparent;margin:0;} "_s
                        + u"QScrollBar::handle:vertical{min-height:24px;border-radius:3px;background:"_s + scroll_accent
                        + u";} "_s + u"QScrollBar::handle:vertical:hover{background:"_s + c.border_strong + u";} "_s
                        + u"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;"_s
                        + u"background:transparent;} "_s
                        + u"QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"_s);

    // 8. Strip It.
    set_style_sheet(strip,
                    u"QPushButton{background:"_s + (signature ? c.green : c.primary) + u";color:"_s
                        + (signature ? u"#10122A"_s : u"#FFFFFF"_s) + u";border:none;border-radius:8px;font:700 "_s
                        + sheet_number(ui_pt(10)) + u"pt "_s + quoted_family() + u";} QPushButton:hover{background:"_s
                        + c.border_strong + u";}"_s);

    // 9. The close glyph.
    const QString icon_color = signature ? c.green : c.icon;
    set_style_sheet(close_btn,
                    u"QPushButton{background:transparent;color:"_s + icon_color + u";border:none;font:700 "_s
                        + QString::number(ui_px(16)) + u"px "_s + quoted_family()
                        + u";} QPushButton:hover{background:"_s + c.primary_soft + u";color:"_s + icon_color + u";}"_s);

    // 10. The checked preset's look.
    _refresh_preset_styles();

    // 11. Captions are fitted once the layout has settled, if the window still exists.
    QTimer::singleShot(0, this, [root = QPointer<QWidget>(centralWidget())] {
        if (root)
            fit_button_texts(root);
    });
}

// Writes the outcome in the current language, replacing whatever the count line showed; an error
// text is inserted into the translated sentence.
void DebloatWindow::_show_outcome(const RemovalOutcome& outcome)
{
    const TextTable& t = TEXTS().at(lang);
    switch (outcome.kind) {
    case RemovalOutcome::Kind::Completed:
        count->setText(t[u"debloat_completed"_s]);
        break;
    case RemovalOutcome::Kind::AdminRequired:
        count->setText(t[u"admin_required"_s]);
        break;
    case RemovalOutcome::Kind::Failed:
        count->setText(fill(t[u"debloat_failed"_s], {{u"error"_s, outcome.error}}));
        break;
    }
    // A hidden window keeps a copy as well, because a theme or language change before the next
    // show runs _refresh_count and would overwrite the text just written.
    if (!isVisible())
        _unseen_outcome = outcome;
}

// Sets the flag before the count is refreshed, as _refresh_count chooses its text by it. When a
// run ends the line is left alone: _removal_finished writes the outcome there and end_removal the
// count.
void DebloatWindow::_set_removal_running(bool running)
{
    _removal_running = running;
    // Together with the rows and Strip It below, this keeps the selection fixed during a run. The
    // close button stays enabled, so the window can still be hidden.
    for (const auto& [key, button] : preset_buttons)
        button->setEnabled(!running);
    // The ticks stay what is being removed until the outcome arrives.
    scroll->widget()->setEnabled(!running);
    strip->setEnabled(!running);
    if (running)
        _refresh_count();
}

// Blocks until the runner returns and uses nothing but its arguments, no window state; that is why
// it is static and can be called from the job's worker function.
platform::Result<platform::CommandRun> DebloatWindow::_powershell(platform::CommandRunner& runner,
                                                                  const QString& command,
                                                                  std::shared_ptr<const std::atomic<bool>> cancel)
{
    platform::CommandSpec spec;
    spec.program = "powershell";
    // The script travels as one argument and has to stay last, because PowerShell takes everything
    // after -Command as part of the command. -NoProfile keeps the user's profile scripts from
    // running first.
    spec.args = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", command.toStdString()};
    spec.timeout = std::nullopt;  // a removal is waited for as long as it takes
    spec.hideWindow = true;
    spec.cancel = std::move(cancel);
    return runner.run(spec);
}

// Only records the wish and changes the status line; nothing is closed here. Whoever asked waits
// for removal_ended, which will not come if no removal was running.
void DebloatWindow::close_after_removal()
{
    if (!_removal_running)
        return;
    _close_after_removal = true;
    _refresh_count();
}

// Acts only during a run, and then _removal_cancel is set, because _strip_it stores it before it
// raises the running flag.
void DebloatWindow::end_removal()
{
    if (!_removal_running)
        return;
    _removal_cancel->store(true);
    // Whatever the run still hands back, an outcome that PowerShell reached just before the
    // cut included, is dropped: the removal did not run to its end under the window's eyes.
    _removal_job.request_stop();
    // Both flags are lowered before the refresh, so the line returns to the selection count
    // instead of the waiting or running notice.
    _close_after_removal = false;
    _set_removal_running(false);
    _refresh_count();
}

// Goes from the selection through the confirmation to the started job. Every early return leaves
// the ticks as they were, so the user can try again.
void DebloatWindow::_strip_it()
{
    const TextTable& t = TEXTS().at(lang);
    if (_removal_running)
        return;
    if (_selected_keys.isEmpty()) {
        count->setText(t[u"select_app"_s]);
        return;
    }

    // The selected rows in catalogue order, never in the order they were ticked.
    QList<DebloatApp> rows;
    // These keys travel into the callbacks, so the rows unticked at the end are exactly the ones
    // this run was started with.
    QStringList keys;
    for (const DebloatApp& app : APPS) {
        if (_selected_keys.contains(app.key)) {
            rows.append(app);
            keys.append(app.key);
        }
    }

    // Being a child of the window, the dialog inherits its style sheet; being a local, it is
    // destroyed with its widgets on return.
    QDialog dialog(this);
    dialog.setWindowTitle(t[u"confirm_debloat"_s]);
    dialog.setModal(true);
    dialog.setMinimumWidth(470);
    auto* layout = new QVBoxLayout(&dialog);
    auto* question = new QLabel(fill(t[u"remove_apps"_s], {{u"count"_s, QString::number(rows.size())}}), &dialog);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(t[u"cancel"_s], &dialog);
    auto* proceed = new QPushButton(t[u"continue"_s], &dialog);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(proceed, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    layout->addLayout(buttons);
    // Closing the dialog or pressing Escape gives the same result as Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The target list is refused as a whole if one pattern is not acceptable, before any process
    // is started, so there is no partial removal of the remaining apps.
    const std::optional<QString> targets = removal_target_list(rows);
    if (!targets) {
        count->setText(
            fill(t[u"debloat_failed"_s], {{u"error"_s, u"a package pattern holds characters that are not allowed"_s}}));
        return;
    }
    const QString script = removal_script(*targets);

    // The runner is taken here, on the GUI thread, so the run keeps it alive.
    const auto installed = platform::current();
    std::shared_ptr<platform::CommandRunner> runner = installed ? installed->commands : nullptr;
    if (!runner) {
        count->setText(fill(t[u"debloat_failed"_s], {{u"error"_s, u"no command runner"_s}}));
        return;
    }
    // Once started, a removal is left to finish; only end_removal() cuts it.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The work function captures the runner, the script and the flag but not the window, so it
    // touches no widget. The two callbacks after it do use the window: one passes on the judged
    // result, the other turns an error message into a Failed outcome, so both end in
    // _removal_finished.
    const bool started = _removal_job.run(
        [runner, script, ended](JobControl&) { return judge_removal(_powershell(*runner, script, ended)); },
        [this, keys](const RemovalOutcome& outcome) { _removal_finished(keys, outcome); },
        [this, keys](const QString& message) {
            _removal_finished(keys, {RemovalOutcome::Kind::Failed, message});
        });
    // On a refused start the flag is not stored and the controls were never disabled, so only the
    // message has to be set.
    if (!started) {
        count->setText(fill(t[u"debloat_failed"_s], {{u"error"_s, u"the removal could not be started"_s}}));
        return;
    }
    // Stored before the window counts as running, because end_removal uses this pointer as soon as
    // _removal_running is true.
    _removal_cancel = std::move(ended);
    _set_removal_running(true);
}

void DebloatWindow::_removal_finished(const QStringList& removed_keys, const RemovalOutcome& outcome)
{
    // Comes first because every untick below runs _refresh_count, which would still write the
    // running notice if the flag were up.
    _set_removal_running(false);
    // After a failure or missing administrator rights the ticks stay, so the same selection can be
    // started again.
    if (outcome.kind == RemovalOutcome::Kind::Completed) {
        // Each untick travels through _manual_changed, exactly like a manual one.
        for (const QString& key : removed_keys) {
            for (const auto& [name, row] : checks)
                if (name == key)
                    row->setChecked(false);
        }
        _selected_keys.clear();
        _refresh_preset_styles();
    }
    // After the unticking, so that the outcome is the text that stays.
    _show_outcome(outcome);
    _close_after_removal = false;
    // Emitted last, when the flags are down and the outcome is on the line, because a listener may
    // close the program in response.
    emit removal_ended();
}

}  // namespace zaruza
