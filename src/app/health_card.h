#pragma once

#include "core/texts.h"
#include "core/themes.h"
#include "monitoring/health_result.h"

#include <QString>

namespace zaruza {

// Separates the health frame's own style rules from the tool-tip part the card renderer owns.
inline const QString HEALTH_TOOLTIP_MARKER = QStringLiteral("/* ZARUZA_HEALTH_TOOLTIP */");

// What the health card shows for one result in one theme and language.
struct HealthCardView {
    QString text;     // the state word
    QString color;    // state colour: label, icon and tool-tip text
    QString tooltip;  // lines joined by "\n"
};

HealthCardView health_card_view(const HealthResult& result, const ThemeColors& c, const TextTable& t);

// One issue line: the issue's text with its placeholders filled from its values, or the text
// unfilled when a placeholder has no value; the bare key when the table lacks the key.
QString health_issue_line(const HealthIssue& issue, const TextTable& t);

QString health_tooltip_style(const QString& state_color, const ThemeColors& c);

// The frame's sheet with its tool-tip part replaced: the part before the marker, right-
// trimmed, then "\n", the marker, "\n" and `tooltip_style`.
QString with_health_tooltip(const QString& frame_sheet, const QString& tooltip_style);

}  // namespace zaruza
