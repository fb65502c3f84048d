#include "app/health_card.h"

#include "app/main_window_sheets.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "widgets/icon_label.h"
#include "widgets/style_sheet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace zaruza {

QString health_issue_line(const HealthIssue& issue, const TextTable& t)
{
    if (issue.key.isEmpty())
        return QString();
    const QString tmpl = t.contains(issue.key) ? t[issue.key] : issue.key;
    // Every named placeholder must have a value; otherwise the line keeps its braces as a
    // whole rather than showing a half-filled sentence.
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    auto it = placeholder.globalMatch(tmpl);
    while (it.hasNext()) {
        if (!issue.values.contains(it.next().captured(1)))
            return tmpl;
    }
    return fill(tmpl, issue.values);
}

HealthCardView health_card_view(const HealthResult& result, const ThemeColors& c, const TextTable& t)
{
    HealthCardView view;
    const QString& state = result.state;
    if (state == u"good") {
        view.text = t[QStringLiteral("good")];
        view.color = c.green;
    } else if (state == u"warning") {
        view.text = t[QStringLiteral("health_attention")];
        view.color = QStringLiteral("#F5C542");
    } else if (state == u"critical") {
        view.text = t[QStringLiteral("health_critical")];
        view.color = QStringLiteral("#F0525F");
    } else {
        view.text = t[QStringLiteral("health_checking")];
        view.color = c.muted;
    }

    QStringList lines;
    if (state == u"checking" || state.isEmpty()) {
        lines << t[QStringLiteral("health_checking")];
    } else {
        for (const HealthIssue& issue : result.issues)
            lines << health_issue_line(issue, t);
        if (lines.isEmpty())
            lines << t[QStringLiteral("health_no_issues")];
        if (result.checked_at && *result.checked_at != 0.0) {
            const QString time = QDateTime::fromMSecsSinceEpoch(qint64(*result.checked_at * 1000.0))
                                     .toLocalTime()
                                     .toString(QStringLiteral("HH:mm"));
            lines << fill(t[QStringLiteral("health_last_check")], {{QStringLiteral("time"), time}});
        }
    }
    lines << t[QStringLiteral("health_schedule")];
    view.tooltip = lines.join(QLatin1Char('\n'));
    return view;
}

QString health_tooltip_style(const QString& state_color, const ThemeColors& c)
{
    return QStringLiteral("QToolTip { color:") + state_color + QStringLiteral("; background-color:") + c.card
        + QStringLiteral("; border:1px solid ") + c.border_strong + QStringLiteral("; padding:6px; }");
}

QString with_health_tooltip(const QString& frame_sheet, const QString& tooltip_style)
{
    QString own = frame_sheet;
    const qsizetype at = own.indexOf(HEALTH_TOOLTIP_MARKER);
    if (at >= 0)
        own.truncate(at);
    while (!own.isEmpty() && own.back().isSpace())
        own.chop(1);
    return own + QLatin1Char('\n') + HEALTH_TOOLTIP_MARKER + QLatin1Char('\n') + tooltip_style;
}

HealthCard::HealthCard(QWidget* parent) : QFrame(parent)
{
    setFixedSize(140, 61);
    auto* card = new QHBoxLayout(this);
    card->setContentsMargins(12, 8, 8, 8);
    card->setSpacing(8);
    icon = new IconLabel(icon_path(QStringLiteral("health.svg")), 20, QStringLiteral("#000000"), this);
    icon->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    card->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui_font(8, QFont::DemiBold));
    good = new QLabel(this);
    good->setTextFormat(Qt::PlainText);
    good->setFont(ui_font(10, QFont::Bold));
    words->addWidget(label);
    words->addWidget(good);
    for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(label), static_cast<QWidget*>(good)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    card->addLayout(words);
}

void HealthCard::apply(const ThemeColors& c, const TextTable& t)
{
    // The card's own rules go in front of the tool-tip rules that render() adds; the whole
    // sheet is set once, there.
    m_card_sheet = card_sheet(c);
    label->setText(t[QStringLiteral("health")]);
    set_style_sheet(label, label_sheet(c.text));
    render(c, t);
}

bool HealthCard::take_result(const HealthResult& taken)
{
    if (!taken.is_finished_check())
        return false;
    result = taken;
    return true;
}

void HealthCard::render(const ThemeColors& c, const TextTable& t)
{
    const HealthCardView view = health_card_view(result, c, t);
    good->setToolTip(QString());
    fit_state(view.text);
    set_style_sheet(good, QStringLiteral("color:") + view.color + QStringLiteral("; border:none;"));
    icon->setColor(view.color);
    setToolTip(view.tooltip);
    icon->setToolTip(QString());
    label->setToolTip(QString());
    const QString own = m_card_sheet.isEmpty() ? styleSheet() : m_card_sheet;
    set_style_sheet(this, with_health_tooltip(own, health_tooltip_style(view.color, c)));
}

void HealthCard::fit_state(const QString& text)
{
    // The card has a fixed width; a long state word (such as the Italian "checking" text) is
    // set smaller, down to 7.5 points, then on two lines (down to 7 points, with a pixel of the
    // card's top and bottom margins given to the text), and only then shortened, with the
    // whole word as the state's tool tip, so it is never cut off.
    QFont font = good->font();
    font.setFamily(UI_FONT_FAMILY());
    QLayout* card = layout();
    QMargins margins = card ? card->contentsMargins() : QMargins();
    margins.setTop(margins.top() + m_margin_trim);
    margins.setBottom(margins.bottom() + m_margin_trim);
    const int spacing = card ? std::max(0, card->spacing()) : 0;
    const int width = std::max(1, this->width() - margins.left() - margins.right() - icon->width() - spacing);
    const int caption_height = std::max(QFontMetrics(label->font()).height(), label->sizeHint().height());
    const auto set_trim = [&](int trim) {
        m_margin_trim = trim;
        if (card)
            card->setContentsMargins(margins.left(), margins.top() - trim, margins.right(), margins.bottom() - trim);
    };
    const auto fits = [&](bool wrap) {
        if (!wrap)
            return QFontMetrics(font).horizontalAdvance(text) <= width;
        // One pixel is kept: the layout may give the caption row a pixel more than its line.
        const int height = this->height() - margins.top() - margins.bottom() + 2 - caption_height - 1;
        // The label's own measure of the height it needs, as it will lay the text out.
        good->setFont(font);
        good->setWordWrap(true);
        good->setText(text);
        const QRect box = QFontMetrics(font).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text);
        return box.width() <= width && good->heightForWidth(width) <= height;
    };
    for (const bool wrap : {false, true}) {
        for (double size = ui_pt(10); size >= (wrap ? 7.0 : 7.5); size -= 0.25) {
            font.setPointSizeF(size);
            if (fits(wrap)) {
                set_trim(wrap ? 1 : 0);
                good->setFont(font);
                good->setWordWrap(wrap);
                good->setText(text);
                return;
            }
        }
    }
    set_trim(0);
    font.setPointSizeF(7.5);
    good->setFont(font);
    good->setWordWrap(false);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    good->setText(shown);
    good->setToolTip(shown == text ? QString() : text);
}

}  // namespace zaruza
