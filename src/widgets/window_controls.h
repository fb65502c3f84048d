#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QToolButton;

namespace zaruza {

// Minimise, maximise/restore and close for a frameless window, drawn in the icon colour and
// hover background of the window's current theme.
class WindowControls : public QFrame {
    Q_OBJECT
public:
    using ThemeSource = std::function<QString()>;

    // `window` is the controlled window (not owned); `theme` reads its current theme name.
    WindowControls(QWidget* window, ThemeSource theme, QWidget* parent = nullptr);

    void toggle_maximize();
    // Icons and style sheet of a theme; a name that is not a theme is shown as "light".
    void _apply(const QString& theme);

    QPointer<QWidget> m_window;
    QToolButton* min_btn = nullptr;
    QToolButton* max_btn = nullptr;
    QToolButton* close_btn = nullptr;
    QList<QToolButton*> buttons;

private:
    QString current_theme() const;

    ThemeSource _theme;
};

}  // namespace zaruza
