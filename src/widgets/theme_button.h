#pragma once

#include <QString>
#include <QToolButton>

namespace zaruza {

struct ThemeColors;

// One of the header's three theme switches: a sun ("light"), a moon ("dark") or a lightning
// bolt ("signature"). Checkable; the owner keeps exactly one checked through apply().
class ThemeButton : public QToolButton {
    Q_OBJECT
public:
    explicit ThemeButton(const QString& kind, QWidget* parent = nullptr);

    // Icon, checked state and style sheet from `colors`. Only the selected lightning bolt is
    // drawn in the table's green; every other case uses its icon colour. Returns false, and
    // changes nothing, for a kind that is not a theme name.
    bool apply(const ThemeColors& colors, bool selected);

    // "sun.svg", "moon.svg", "lightning.svg", or empty for an unknown kind.
    static QString icon_file(const QString& kind);

    const QString kind;
};

}  // namespace zaruza
