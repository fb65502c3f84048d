#include "app/health_card.h"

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

}  // namespace zaruza
