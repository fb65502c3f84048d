#pragma once

#include "core/texts.h"
#include "core/themes.h"
#include "monitoring/health_result.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace zaruza {

class IconLabel;

// Separates the health frame's own style rules from the tool-tip part the card renderer owns.
inline const QString HEALTH_TOOLTIP_MARKER = QStringLiteral("/* ZARUZA_HEALTH_TOOLTIP */");

// What the health card shows for one result in one theme and language.
struct HealthCardView {
    QString text;  // the state word
    QString color;  // state colour: label, icon and tool-tip text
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

// The sidebar's health card: a heart icon, the caption and the state word of the latest
// finished check, with the check's details as its tool tip.
class HealthCard : public QFrame {
    Q_OBJECT

public:
    explicit HealthCard(QWidget* parent = nullptr);

    // Restyles and re-captions the card, then shows the current result again.
    void apply(const ThemeColors& colors, const TextTable& texts);
    // Only a finished check replaces what the card shows; anything else must never be
    // presented as a verdict, so the card keeps its current (initially checking) state.
    // Returns whether the result was taken.
    bool take_result(const HealthResult& result);
    // Shows the current result in a theme and language.
    void render(const ThemeColors& colors, const TextTable& texts);

    IconLabel* icon = nullptr;
    QLabel* label = nullptr;
    QLabel* good = nullptr;
    HealthResult result;

private:
    void fit_state(const QString& text);

    QString m_card_sheet;  // the card's own rules, from the last apply()
    int m_margin_trim = 0;  // pixels taken off the top and bottom margins for a wrapped state
};

}  // namespace zaruza
