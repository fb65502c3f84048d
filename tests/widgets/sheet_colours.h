#pragma once

// Reads the colours a widget's style sheets give a push button, and measures how well its
// text stands out, for the tests that check that button captions stay readable.

#include <QColor>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sheet_colours {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
inline double contrast(const QString& first, const QString& second)
{
    const auto luminance = [](const QString& name) {
        const QColor colour(name);
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The background and text colours the sheets of button and its ancestors give it in a state
// ("" or ":hover"), the nearer sheet and the later rule winning; a state without its own
// colour keeps the plain one. Empty where no sheet says.
inline std::pair<QString, QString> button_colours(const QPushButton* button, const QString& state)
{
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    static const QRegularExpression selector(QStringLiteral("^QPushButton(?:#(\\w+))?(:\\w+)?$"));
    const auto value = [](const QString& body, const char* property) {
        const QRegularExpression pattern(
            QStringLiteral("(?:^|[;\\s])%1(?:-color)?\\s*:\\s*([^;]+)").arg(QLatin1String(property)));
        return pattern.match(body).captured(1).trimmed();
    };
    QString background;
    QString text;
    QList<const QWidget*> chain;
    for (const QWidget* w = button; w; w = w->parentWidget())
        chain.prepend(w);
    const QStringList states = state.isEmpty() ? QStringList{QString()} : QStringList{QString(), state};
    for (const QString& wanted : states) {
        for (const QWidget* owner : chain) {
            for (auto it = rule.globalMatch(owner->styleSheet()); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                bool applies = false;
                for (const QString& part : m.captured(1).split(u',')) {
                    const QRegularExpressionMatch s = selector.match(part.trimmed());
                    if (s.hasMatch() && (s.captured(1).isEmpty() || s.captured(1) == button->objectName())
                        && s.captured(2) == wanted)
                        applies = true;
                }
                if (!applies)
                    continue;
                const QString b = value(m.captured(2), "background");
                const QString c = value(m.captured(2), "color");
                if (!b.isEmpty())
                    background = b;
                if (!c.isEmpty())
                    text = c;
            }
        }
    }
    return {background, text};
}

}  // namespace sheet_colours
