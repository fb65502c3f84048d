/*
 * Builds the page where the user picks cleaning targets and a profile, runs a scan or a cleaning
 * pass on a worker thread, and reads the report. A run goes from start() through queued signals
 * back into _worker_status(), then ends in _done() or _error(), both of which release thread and
 * worker in _finish_operation(). The last result, last error and active operation are kept as
 * state, so apply() can redraw the report in a new theme or language at any moment. The widgets
 * belong to the GUI thread; the worker reaches them through those signals alone.
 */
#include "cleaner/cleaner_page.h"

#include "cleaner/cleaner_worker.h"
#include "core/background_job.h"
#include "core/fonts.h"
#include "core/ui_scale.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/scroll_sheets.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/themed_radio_button.h"
#include "widgets/widget_fonts.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

namespace zaruza {

namespace {

// QLabel and QScrollArea derive from QFrame, so this type selector also matches those inside the
// card. That is why the label and scroll area sheets switch the border off again.
QString card_sheet(const ThemeColors& c)
{
    return QStringLiteral("QFrame { background:%1; border:1px solid %2; border-radius:9px; }").arg(c.card, c.border);
}

// Without "border:none" each label would draw the card's one-pixel frame around its own text.
QString label_sheet(const QString& color) { return QStringLiteral("color:%1; border:none;").arg(color); }

// With no parent given, the label is owned by nobody until a layout or widget takes it in; the
// constructor adds each one to a layout.
QLabel* wrapped_label(const QFont& font, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CleanerPage::CleanerPage(QWidget* parent) : QWidget(parent)
{
    // Both pointers need a value before the constructor ends, because its closing
    // _profile_changed() call reads texts. They hold until the first apply().
    colors = &THEMES().light;
    texts = &TEXTS().at(QStringLiteral("ita"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 9);
    root->setSpacing(10);

    hero = new QFrame;
    auto* hero_layout = new QVBoxLayout(hero);
    hero_layout->setContentsMargins(15, 13, 15, 13);
    hero_layout->setSpacing(3);
    title = new QLabel;
    title->setFont(ui_font(11, QFont::Bold));
    // "Cleaner" stays Latin in every language: without this it would sit on the left in the
    // right-to-left interface.
    keep_text_on_leading_edge(title);
    subtitle = wrapped_label(pj_font(8, 300));
    hero_layout->addWidget(title);
    hero_layout->addWidget(subtitle);
    root->addWidget(hero, 0);

    options = new QFrame;
    auto* options_layout = new QVBoxLayout(options);
    options_layout->setContentsMargins(14, 11, 14, 11);
    options_layout->setSpacing(7);
    options_title = new QLabel;
    options_title->setFont(pj_font(8, 500));
    options_layout->addWidget(options_title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Each option starts ticked, so a run started without touching the options covers all three
    // targets.
    auto make_option = [] {
        auto* option = new ResponsiveCheckOption;
        option->setChecked(true);
        option->setFont(pj_font(8, 400));
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return option;
    };
    cache = make_option();
    temp = make_option();
    apps = make_option();
    grid->addWidget(cache, 0, 0);
    grid->addWidget(temp, 0, 1);
    grid->addWidget(apps, 1, 0, 1, 2);
    options_layout->addLayout(grid);

    profile_label = new QLabel;
    profile_label->setFont(pj_font(8, 400));
    options_layout->addWidget(profile_label);

    // The group is no widget and no layout takes it in, so the page is its parent. It is exclusive
    // by Qt's default: checking one radio clears the others.
    group = new QButtonGroup(this);
    auto* profile_row = new QHBoxLayout;
    profile_row->setSpacing(7);
    // The keys are the fixed part: they go to the worker as the profile and form the description's
    // text key. The labels only stand until apply() replaces them with translated ones.
    const std::pair<const char*, const char*> profiles[] = {
        {"soft", "Soft"}, {"recommended", "Consigliata"}, {"extreme", "Extreme"}};
    for (const auto& [key, label] : profiles) {
        auto* rb = new ThemedRadioButton(QString::fromLatin1(label));
        rb->setFont(pj_font(8, 400));
        // _profile_changed() receives just the clicked button and reads the key back from this
        // property.
        rb->setProperty("profile", QString::fromLatin1(key));
        rb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(rb);
        profile_row->addWidget(rb, 1);
        radios.append({QString::fromLatin1(key), rb});
    }
    radio(QStringLiteral("recommended"))->setChecked(true);
    options_layout->addLayout(profile_row);
    profile_desc = wrapped_label(pj_font(8, 300));
    options_layout->addWidget(profile_desc);
    root->addWidget(options, 0);

    result = new QFrame;
    auto* result_layout = new QVBoxLayout(result);
    result_layout->setContentsMargins(14, 11, 14, 11);
    result_layout->setSpacing(5);
    result_title = new QLabel;
    result_title->setFont(pj_font(8, 500));
    result_layout->addWidget(result_title);
    result_scroll = new QScrollArea;
    result_scroll->setWidgetResizable(true);
    result_scroll->setFrameShape(QFrame::NoFrame);
    result_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    result_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This sheet serves until apply() sets one built from the theme's colours, which replaces it
    // whole.
    result_scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background:transparent; border:none; } QScrollBar:vertical { width:7px; "
                       "background:transparent; } "
                       "QScrollBar::handle:vertical { min-height:24px; border-radius:3px; background:#7F9FCB; } "
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height:0px; }"));
    auto* body = new QWidget;
    // A sheet without a selector also reaches the labels inside, so they show the card behind them
    // instead of painting their own background.
    body->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(5);
    // Error texts and folder paths reach these three: they never read as markup.
    status = wrapped_label(pj_font(8, 400));
    status->setTextFormat(Qt::PlainText);
    summary_space = wrapped_label(pj_font(9, 500));
    summary_space->setTextFormat(Qt::PlainText);
    summary_apps = wrapped_label(pj_font(9, 500));
    summary_apps->setTextFormat(Qt::PlainText);
    // The one label here that reads markup: the report joins its bullets with "<br>" tags. Text
    // from outside therefore has to be escaped before it is set.
    details = wrapped_label(pj_font(8, 300));
    details->setTextFormat(Qt::RichText);
    body_layout->addWidget(status);
    body_layout->addWidget(summary_space);
    body_layout->addWidget(summary_apps);
    body_layout->addWidget(details);
    body_layout->addStretch(1);
    // The scroll area takes ownership of the body and, being resizable, fits it to its width,
    // which lets the wrapped labels break their lines rather than scroll sideways.
    result_scroll->setWidget(body);
    result_layout->addWidget(result_scroll, 1);
    root->addWidget(result, 1);

    root->addSpacing(11);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    scan_btn = new QPushButton;
    wipe_btn = new QPushButton;
    for (QPushButton* button : {scan_btn, wipe_btn}) {
        button->setFixedHeight(40);
        buttons->addWidget(button, 1);
    }
    root->addLayout(buttons, 0);

    connect(group, &QButtonGroup::buttonClicked, this, &CleanerPage::_profile_changed);
    connect(scan_btn, &QPushButton::clicked, this, [this] { start(false); });
    connect(wipe_btn, &QPushButton::clicked, this, [this] { start(true); });
    // buttonClicked reports user clicks, not the setChecked() above, so the first description has
    // to be filled in by hand.
    _profile_changed(radio(QStringLiteral("recommended")));
}

CleanerPage::~CleanerPage()
{
    // Closing the program or rebuilding the window mid-operation: the worker stops at its
    // next entry and nothing it would still send reaches this page.
    m_thread.reset();
    m_worker.reset();
}

// A linear search over the three pairs. It gives nullptr for an unknown key, and the callers here
// use the result unchecked, so their keys must match the constructor's table.
ThemedRadioButton* CleanerPage::radio(const QString& key) const
{
    for (const auto& [k, rb] : radios)
        if (k == key)
            return rb;
    return nullptr;
}

QString CleanerPage::fmt(qint64 n)
{
    // Binary units: 1610612736 bytes give "1.50 GB" and 1572864 give "1.50 MB". One byte below the
    // first limit still reads "1024.00 MB", and 1000 bytes read "0.00 MB", as there is no smaller
    // unit.
    constexpr double GB = 1073741824.0;
    constexpr double MB = 1048576.0;
    // asprintf ignores the locale: the decimal separator is always a point.
    if (static_cast<double>(n) >= GB)
        return QString::asprintf("%.2f GB", static_cast<double>(n) / GB);
    return QString::asprintf("%.2f MB", static_cast<double>(n) / MB);
}

// Key "soft" shows the text "soft_desc". A null button or one without the property falls back to
// "recommended_desc". apply() calls this too, to translate the description of the current choice.
void CleanerPage::_profile_changed(QAbstractButton* rb)
{
    const QString key = rb ? rb->property("profile").toString() : QString();
    profile_desc->setText((*texts)[(key.isEmpty() ? QStringLiteral("recommended") : key) + QStringLiteral("_desc")]);
}

void CleanerPage::start(bool clean)
{
    // The method is public, so disabled buttons alone would not stop a second start. Replacing
    // m_worker during a run would destroy an object its thread still uses.
    if (worker_thread)
        return;
    QString profile = QStringLiteral("recommended");
    for (const auto& [key, rb] : radios) {
        if (rb->isChecked()) {
            profile = key;
            break;
        }
    }
    // apply() looks at the result first, then the error, then the active operation. Clearing the
    // old outcome here keeps a theme or language change during the run from bringing back the
    // previous report.
    _active_operation = clean ? QStringLiteral("cleaning") : QStringLiteral("scanning");
    _last_result.reset();
    _last_error.reset();
    scan_btn->setEnabled(false);
    wipe_btn->setEnabled(false);
    const TextTable& t = *texts;
    status->setText(t[clean ? QStringLiteral("cleaning_in_progress") : QStringLiteral("scan_in_progress")]);
    summary_space->setText(t[QStringLiteral("recoverable_space")]);
    summary_apps->setText(t[QStringLiteral("apps_to_close")]);
    details->clear();

    // The choices are read once and handed over, so ticking an option during the run affects the
    // next run only.
    m_worker =
        std::make_unique<CleanerWorker>(profile, cache->isChecked(), temp->isChecked(), apps->isChecked(), clean);
    worker = m_worker.get();
    // The stop callback captures the worker's address itself, not the page's members. It stays
    // valid because the thread object is always released before the worker.
    CleanerWorker* w = worker;
    m_thread = std::make_unique<OwnedQThread>(QStringLiteral("ZARUZA-Cleaner"), [w] { w->request_stop(); });
    worker_thread = m_thread->get();
    // Moving the worker before the thread starts makes run() execute there when started fires;
    // otherwise it would block the interface.
    worker->moveToThread(worker_thread);
    connect(worker_thread, &QThread::started, worker, &CleanerWorker::run);
    // Queued delivery brings the slots onto the page's thread, where widgets may be touched. It
    // also lets _done() and _error() destroy the worker: called directly, they would run inside
    // the worker's own emit and wait for the very thread they are on.
    connect(worker, &CleanerWorker::status, this, &CleanerPage::_worker_status, Qt::QueuedConnection);
    connect(worker, &CleanerWorker::finished, this, &CleanerPage::_done, Qt::QueuedConnection);
    connect(worker, &CleanerWorker::error, this, &CleanerPage::_error, Qt::QueuedConnection);
    worker_thread->start();
}

void CleanerPage::_worker_status(const CleanerStatus& payload)
{
    // An unknown key falls back to the bare placeholder, so the line shows just the folder path.
    const QString text = texts->contains(payload.key) ? (*texts)[payload.key] : QStringLiteral("{path}");
    status->setText(fill(text, {{QStringLiteral("path"), payload.path}}));
}

void CleanerPage::_finish_operation()
{
    scan_btn->setEnabled(true);
    wipe_btn->setEnabled(true);
    // The worker has sent its last signal: its thread only has its event loop left to end.
    m_thread.reset();
    m_worker.reset();
    // These are plain views of the objects just destroyed. Clearing worker_thread is what allows
    // the next start().
    worker_thread = nullptr;
    worker = nullptr;
}

void CleanerPage::_done(const CleanerResult& data)
{
    const CleanerResult kept = data;  // the worker that sent it goes below
    _active_operation.reset();
    _last_result = kept;
    _last_error.reset();
    _render_result();
    _finish_operation();
    // Emitted last, when the page is idle again, so a receiver may call start() straight away.
    emit scan_completed(kept);
}

void CleanerPage::_error(const QString& msg)
{
    const QString message = msg;
    _active_operation.reset();
    // Result and error exclude each other: each outcome clears the other, so a later apply()
    // redraws the right one.
    _last_error = message;
    _last_result.reset();
    status->setText(fill((*texts)[QStringLiteral("operation_error")], {{QStringLiteral("error"), message}}));
    _finish_operation();
    emit scan_failed(message);
}

void CleanerPage::_render_result()
{
    if (!_last_result)
        return;
    const CleanerResult& r = *_last_result;
    const TextTable& t = *texts;
    // Counts list entries, not distinct names: two processes of one app count as 2.
    const QString count = QString::number(r.apps.size());
    // A cleaning run reports totals of files and folders only; the list of paths below belongs to
    // scans.
    if (r.clean) {
        status->setText(t[QStringLiteral("optimization_completed")]);
        summary_space->setText(fill(t[QStringLiteral("space_freed")], {{QStringLiteral("size"), fmt(r.size)}}));
        summary_apps->setText(fill(t[QStringLiteral("apps_closed")], {{QStringLiteral("count"), count}}));
        details->setText(fill(
            t[QStringLiteral("files_deleted")],
            {{QStringLiteral("files"), QString::number(r.files)}, {QStringLiteral("dirs"), QString::number(r.dirs)}}));
        return;
    }
    status->setText(t[QStringLiteral("scan_completed")]);
    summary_space->setText(fill(t[QStringLiteral("space_recoverable")], {{QStringLiteral("size"), fmt(r.size)}}));
    summary_apps->setText(fill(t[QStringLiteral("apps_found")], {{QStringLiteral("count"), count}}));
    // The list's lines are one paragraph: in a right-to-left report each bullet after the
    // first would join the left-to-right path before it and stand on the trailing edge. Each
    // path is set apart as a left-to-right island, so every bullet takes the report's own
    // direction and a path keeps its order whatever its folder names are written in.
    const bool right_to_left = RTL_LANGUAGES().contains(TEXTS().code_of(t));
    QStringList items;
    // At most five paths are listed, in the result's order: with eight targets, the last three are
    // left out, though the size above still covers them.
    for (qsizetype i = 0; i < r.details.size() && i < 5; ++i) {
        // Escaped first, so a "<" or "&" in a folder name shows as written; then a
        // zero-width space after each backslash lets a long path wrap there.
        QString path = r.details[i].path.toHtmlEscaped();
        // For example, "C:\A&B" is first escaped to "C:\A&amp;B" and then becomes
        // "C:\&#8203;A&amp;B". In the reverse order the inserted entity would itself be escaped
        // and appear as text.
        path.replace(QLatin1Char('\\'), QStringLiteral("\\&#8203;"));
        if (right_to_left)
            path = QChar(0x2066) + path + QChar(0x2069);  // left-to-right isolate ... pop isolate
        items << QStringLiteral("\u2022 ") + path;
    }
    const QString folders = items.isEmpty() ? t[QStringLiteral("none_found")] : items.join(QStringLiteral("<br><br>"));
    details->setText(fill(t[QStringLiteral("folders_scanned")], {{QStringLiteral("folders"), folders}}));
}

void CleanerPage::apply(const ThemeColors& c, const TextTable& t)
{
    // Only the addresses are kept, and later clicks and worker signals read through them, so both
    // objects must outlive their use here.
    colors = &c;
    texts = &t;
    for (QFrame* card : {hero, options, result})
        card->setStyleSheet(card_sheet(c));
    title->setText(t[QStringLiteral("cleaner")]);
    title->setFont(ui_font(11, QFont::Bold));
    title->setStyleSheet(label_sheet(c.text));
    subtitle->setText(t[QStringLiteral("cleaner_subtitle")]);
    subtitle->setStyleSheet(label_sheet(c.muted));
    options_title->setText(t[QStringLiteral("operations")]);
    options_title->setStyleSheet(label_sheet(c.text));
    cache->setText(t[QStringLiteral("cache_browser")]);
    temp->setText(t[QStringLiteral("temp_files")]);
    apps->setText(t[QStringLiteral("background_apps")]);

    const QString& soft_control = c.primary_soft;
    const QString& border_control = c.border_strong;
    // The theme is recognised by address, not by its colours: a copy of the signature or dark
    // theme would get the primary colour.
    const QString& selection_accent = colors == &THEMES().signature ? c.green
        : colors == &THEMES().dark                                  ? c.ring
                                                                    : c.primary;
    for (ResponsiveCheckOption* option : {cache, temp, apps}) {
        option->check->setThemeColors(soft_control, selection_accent, border_control);
        option->label->setStyleSheet(QStringLiteral("color:%1; background:transparent; border:none;").arg(c.text));
    }
    profile_label->setText(t[QStringLiteral("app_close_level")]);
    profile_label->setStyleSheet(label_sheet(c.text));
    radio(QStringLiteral("soft"))->setText(t[QStringLiteral("soft")]);
    radio(QStringLiteral("recommended"))->setText(t[QStringLiteral("cleaner_recommended")]);
    radio(QStringLiteral("extreme"))->setText(t[QStringLiteral("extreme")]);
    for (const auto& entry : radios) {
        entry.second->setThemeColors(soft_control, selection_accent, border_control);
        entry.second->setStyleSheet(
            QStringLiteral("QRadioButton { color:%1; background:transparent; border:none; spacing:6px; }").arg(c.text));
    }
    profile_desc->setStyleSheet(label_sheet(c.muted));
    _profile_changed(group->checkedButton());
    result_title->setText(t[QStringLiteral("analysis_result")]);
    result_title->setStyleSheet(label_sheet(c.text));
    status->setStyleSheet(label_sheet(c.muted));
    summary_space->setStyleSheet(label_sheet(c.text));
    summary_apps->setStyleSheet(label_sheet(c.text));
    details->setStyleSheet(label_sheet(c.muted));

    result_scroll->setStyleSheet(thin_scroll_area_sheet(c));

    // Repeats the last known state in the new language. Before any run none of the branches
    // applies and the labels stay as they are.
    if (_last_result) {
        _render_result();
    } else if (_last_error && !_last_error->isEmpty()) {
        status->setText(fill(t[QStringLiteral("operation_error")], {{QStringLiteral("error"), *_last_error}}));
    } else if (_active_operation) {
        status->setText(t[*_active_operation == u"cleaning" ? QStringLiteral("cleaning_in_progress")
                                                            : QStringLiteral("scan_in_progress")]);
        summary_space->setText(t[QStringLiteral("recoverable_space")]);
        summary_apps->setText(t[QStringLiteral("apps_to_close")]);
    }

    // QString::number always writes a decimal point, which the style sheet needs whatever the
    // system locale. The family name is quoted because it may contain spaces.
    const QString button_css =
        QStringLiteral(
            "QPushButton { background:%1; color:#FFFFFF; border:none; border-radius:8px; font:700 %2pt '%3'; } "
            "QPushButton:hover { background:%4; } "
            "QPushButton:disabled { background:%5; color:%6; }")
            .arg(c.primary, QString::number(ui_pt(10), 'g', 6), UI_FONT_FAMILY(), c.border_strong, c.primary_soft,
                 c.muted);
    scan_btn->setText(t[QStringLiteral("analyze")]);
    wipe_btn->setText(t[QStringLiteral("wipe")]);
    scan_btn->setStyleSheet(button_css);
    wipe_btn->setStyleSheet(button_css);
}

}  // namespace zaruza
