/*
 * Builds the start page as three stacked blocks (a welcome frame with the quick-scan button, a
 * two-by-two grid of feature cards and a row of gauges) and keeps a short history of load
 * readings. The constructor creates and lays out the widgets but leaves most texts and theme
 * colours empty, so apply() has to run before the page is presentable and again whenever theme or
 * language changes. Clicks leave the page as signals, while readings come in through
 * update_overview(). The quick-scan flag is shared by set_quick_scan_running() and apply(), so
 * restyling keeps the button's wording. The closing free function turns current load figures into
 * a summary sentence.
 */
#include "app/home_page.h"

#include "app/main_window_sheets.h"
#include "cleaner/cleaner_result.h"
#include "core/fonts.h"
#include "core/icons.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "platform/stats.h"
#include "widgets/circular_metric.h"
#include "widgets/feature_card.h"
#include "widgets/style_sheet.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace zaruza {
namespace {

// Gives digits only; a percent sign has to come from the text the number is filled into.
QString percent_text(double value) { return QString::number(round_half_even(value)); }

}  // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent)
{
    // A sheet on the page reaches the buttons below it; where a button's own sheet sets the same
    // property, the button's sheet wins.
    setStyleSheet(QStringLiteral("QPushButton { text-align:center; }"));
    home_layout = new QVBoxLayout(this);
    home_layout->setContentsMargins(0, 0, 0, 2);
    home_layout->setSpacing(10);

    welcome = new QFrame(this);
    // The margins (12 + 12), the 42-pixel button and the 7-pixel gap leave 79 pixels for the row
    // above the button, enough for the 72-pixel logo frame.
    welcome->setFixedHeight(152);
    auto* welcome_layout = new QVBoxLayout(welcome);
    welcome_layout->setContentsMargins(13, 12, 13, 12);
    welcome_layout->setSpacing(7);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* logo_frame = new QFrame(welcome);
    logo_frame->setFixedSize(72, 72);
    logo_frame->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    auto* logo_layout = new QVBoxLayout(logo_frame);
    logo_layout->setContentsMargins(0, 0, 0, 0);
    welcome_logo = new QLabel(logo_frame);
    welcome_logo->setAlignment(Qt::AlignCenter);
    welcome_logo->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    logo_layout->addWidget(welcome_logo);
    row->addWidget(logo_frame);
    auto* text_column = new QVBoxLayout;
    text_column->setContentsMargins(0, 7, 0, 0);
    text_column->setSpacing(3);
    welcome_title = new QLabel(welcome);
    welcome_title->setTextFormat(Qt::PlainText);
    welcome_title->setFont(ui_font(11, QFont::Bold));
    welcome_sub = new QLabel(welcome);
    welcome_sub->setTextFormat(Qt::PlainText);
    welcome_sub->setFont(ui_font(8));
    welcome_sub->setWordWrap(true);
    text_column->addWidget(welcome_title);
    text_column->addWidget(welcome_sub);
    row->addLayout(text_column, 1);
    welcome_layout->addLayout(row, 1);
    quick = new QPushButton(welcome);
    quick->setFixedHeight(42);
    quick->setCursor(Qt::PointingHandCursor);
    connect(quick, &QPushButton::clicked, this, &HomePage::quick_scan_requested);
    welcome_layout->addWidget(quick);

    cards_host = new QWidget(this);
    // Two rows of 172-pixel cards and one 10-pixel gap make 354; change these together.
    // fit_card_area() raises the height if the cards come to need more.
    cards_host->setFixedHeight(354);
    cards_grid = new QGridLayout(cards_host);
    cards_grid->setContentsMargins(0, 0, 0, 0);
    cards_grid->setHorizontalSpacing(10);
    cards_grid->setVerticalSpacing(10);
    cards_grid->setColumnStretch(0, 1);
    cards_grid->setColumnStretch(1, 1);
    const QList<QPair<QString, QString>> card_keys{{QStringLiteral("cleaner"), QStringLiteral("cleaner.svg")},
                                                   {QStringLiteral("boost"), QStringLiteral("boost.svg")},
                                                   {QStringLiteral("debloat"), QStringLiteral("debloat.svg")},
                                                   {QStringLiteral("gaming"), QStringLiteral("gaming.svg")}};
    for (int i = 0; i < card_keys.size(); ++i) {
        auto* feature = new FeatureCard(card_keys[i].first, card_keys[i].second, cards_host);
        feature->setFixedHeight(172);
        // Fills the grid row by row: index 2 ("debloat") lands in row 1, column 0.
        cards_grid->addWidget(feature, i / 2, i % 2);
        connect(feature, &FeatureCard::clicked, this, &HomePage::card_clicked);
        cards.append(feature);
    }

    overview = new QFrame(this);
    overview->setFixedHeight(117);
    auto* overview_layout = new QVBoxLayout(overview);
    overview_layout->setContentsMargins(14, 10, 14, 10);
    overview_layout->setSpacing(5);
    overview_title = new QLabel(overview);
    overview_title->setTextFormat(Qt::PlainText);
    overview_title->setFont(ui_font(8, QFont::Bold));
    overview_layout->addWidget(overview_title);
    auto* gauges = new QHBoxLayout;
    gauges->setContentsMargins(0, 0, 0, 0);
    gauges->setSpacing(0);
    // Every gauge starts at 0 until a real reading arrives: no figure is shown that was not
    // measured.
    for (const char* label : {"CPU", "RAM", "GPU", "Storage"}) {
        // The label is also the key by which update_overview() looks up the reading, so it stays
        // untranslated; apply() sets the translated wording separately.
        auto* gauge = new CircularMetric(QString::fromLatin1(label), 0, overview);
        gauges->addWidget(gauge);
        metrics.append(gauge);
    }
    overview_layout->addLayout(gauges, 1);

    home_layout->addWidget(welcome);
    home_layout->addWidget(cards_host);
    home_layout->addWidget(overview);
}

void HomePage::apply(const ThemeColors& c, const TextTable& t)
{
    // The theme's name is found back from its colours; a palette that has no name is treated as
    // "light" by the button's icon and sheet.
    const QString theme = THEMES().name_of(c).isEmpty() ? QStringLiteral("light") : THEMES().name_of(c);
    const QString& family = UI_FONT_FAMILY();

    set_style_sheet(welcome, card_sheet(c));
    QPixmap logo_pixmap(64, 64);
    // A new pixmap's contents are undefined, so it is cleared first; if the SVG is invalid the
    // logo is simply blank.
    logo_pixmap.fill(Qt::transparent);
    {
        QSvgRenderer renderer(svg_bytes(paths().LOGO));
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter painter(&logo_pixmap);
        if (renderer.isValid())
            renderer.render(&painter, QRectF(0, 0, 64, 64));
    }
    welcome_logo->setPixmap(logo_pixmap);
    if (QWidget* holder = welcome_logo->parentWidget())
        set_style_sheet(holder, QStringLiteral("QFrame { background: transparent; border: none; }"));
    welcome_title->setText(t[QStringLiteral("welcome")]);
    set_style_sheet(welcome_title, label_sheet(c.text));
    welcome_sub->setText(t[QStringLiteral("running")]);
    set_style_sheet(welcome_sub, label_sheet(c.muted));

    quick->setIcon(svg_icon(icon_path(QStringLiteral("play.svg")), quick_foreground(theme)));
    // Chosen from the stored flag, so a theme or language change during a scan does not bring back
    // the idle caption.
    quick->setText(m_quick_scan_running ? t[QStringLiteral("quick_running")] : t[QStringLiteral("quick")]);
    set_style_sheet(quick, quick_sheet(c, theme, family));

    set_style_sheet(overview, card_sheet(c));
    overview_title->setText(t[QStringLiteral("overview")]);
    set_style_sheet(overview_title, label_sheet(c.text));

    for (FeatureCard* feature : cards)
        feature->apply(c, t);
    for (CircularMetric* gauge : metrics) {
        gauge->display_label = gauge->label == u"Storage" ? t[QStringLiteral("storage")] : gauge->label;
        gauge->setTheme(c);
    }
}

// Adds up the tallest minimum height in each row, the gaps and the margins. With every card at 172
// that is 344 + 10 = 354 and nothing changes; a card of 190 in one row gives 372. The area only
// grows here and never shrinks back.
void HomePage::fit_card_area()
{
    int rows_height = 0;
    for (int row = 0; row < cards_grid->rowCount(); ++row) {
        int tallest = 0;
        for (int column = 0; column < cards_grid->columnCount(); ++column) {
            // A grid position may hold no item, or an item that is not a widget; neither adds
            // height.
            if (QLayoutItem* item = cards_grid->itemAtPosition(row, column); item && item->widget())
                tallest = std::max(tallest, item->widget()->minimumHeight());
        }
        rows_height += tallest;
    }
    const QMargins m = cards_grid->contentsMargins();
    const int needed =
        rows_height + std::max(0, cards_grid->rowCount() - 1) * cards_grid->verticalSpacing() + m.top() + m.bottom();
    // setFixedHeight() sets the minimum too, so minimumHeight() reads back the height fixed last.
    if (cards_host->minimumHeight() < needed)
        cards_host->setFixedHeight(needed);
}

// Gives every card the same width whatever its content asks for. A 501-pixel host leaves 491 after
// the gap, so each card gets 245 and the spare pixel is left to the centring. The widths are
// fixed, so this must run again after the host's width changes.
void HomePage::normalize_card_widths()
{
    if (!cards_host || cards_host->width() <= 0)
        return;
    const int available = cards_host->contentsRect().width() - cards_grid->horizontalSpacing();
    const int width = std::max(1, available >= 0 ? available / 2 : 0);
    for (FeatureCard* feature : cards)
        feature->setFixedWidth(width);
    cards_grid->setAlignment(Qt::AlignHCenter);
    // Lays the grid out at once with the new widths instead of waiting for the next event-loop
    // pass.
    cards_grid->invalidate();
    cards_grid->activate();
}

void HomePage::update_overview(const MetricsSample& values, double clock)
{
    for (CircularMetric* gauge : metrics) {
        // A missing reading leaves the gauge at its last value rather than dropping it to 0.
        if (const auto value = values.value(gauge->label))
            gauge->setValue(*value);
    }
    // A sample needs both figures, so the history never holds half a pair.
    if (values.cpu && values.ram) {
        m_load_samples.push_back(LoadSample{clock, double(*values.cpu), double(*values.ram)});
        // With the clock at 1000 the cutoff is 700: a sample taken at exactly 700 stays, an
        // earlier one goes. Trimming from the front relies on the clock never running backwards
        // between calls.
        const double cutoff = clock - 300.0;
        while (!m_load_samples.empty() && m_load_samples.front().clock < cutoff)
            m_load_samples.pop_front();
    }
}

// Returns a copy, oldest first, which later updates do not alter.
std::vector<LoadSample> HomePage::load_samples() const
{
    return std::vector<LoadSample>(m_load_samples.begin(), m_load_samples.end());
}

void HomePage::set_quick_scan_running(bool running, const TextTable& t)
{
    // Remembered for apply(), which sets the caption again on every restyle.
    m_quick_scan_running = running;
    quick->setEnabled(!running);
    quick->setText(running ? t[QStringLiteral("quick_running")] : t[QStringLiteral("quick")]);
}

// Gives no summary when the result's clean flag is set, when the platform or its stats are absent,
// or when the CPU or RAM figure cannot be read. The disk figure is optional.
std::optional<QString> quick_scan_summary(const CleanerResult& data, const TextTable& t)
{
    if (data.clean)
        return std::nullopt;
    const auto platform = platform::current();
    if (!platform || !platform->stats)
        return std::nullopt;
    const auto cpu = platform->stats->cpuLoadSincePrevious();
    const auto ram = platform->stats->memoryLoad();
    if (!cpu || !ram)
        return std::nullopt;
    QString disk_text;
    // Used when there is no environment or it has no SystemDrive value.
    std::string drive = "C:";
    if (platform->env) {
        if (auto value = platform->env->get("SystemDrive"))
            drive = *value;
    }
    // The backslash makes "C:" the drive's root; on Windows a bare "C:" means the current
    // directory on that drive.
    const auto disk = platform->stats->diskUsage(drive + "\\");
    // The disk part is a text of its own, filled first and then inserted into the summary; without
    // a reading it stays empty.
    if (disk)
        disk_text = fill(t[QStringLiteral("disk_usage")], {{QStringLiteral("disk"), percent_text(disk->usedPercent)}});
    return fill(t[QStringLiteral("quick_completed")],
                {{QStringLiteral("cpu"), percent_text(*cpu)},
                 {QStringLiteral("ram"), percent_text(*ram)},
                 {QStringLiteral("disk"), disk_text}});
}

}  // namespace zaruza
