/*
 * Lines up minimize, maximize and close buttons and connects them to the window given at
 * construction. current_theme() asks the theme callback anew each time, and _apply() turns the
 * name into icon colours and a style sheet, first in the constructor and again after each
 * toggle_maximize(). Without a window the buttons are still built and styled, but they control
 * nothing.
 */
#include "widgets/window_controls.h"

#include "core/icons.h"
#include "core/paths.h"
#include "core/themes.h"
#include "widgets/style_sheet.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zaruza {

WindowControls::WindowControls(QWidget* window, ThemeSource theme, QWidget* parent)
    : QFrame(parent), m_window(window), _theme(std::move(theme))
{
    setObjectName(QStringLiteral("windowControls"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Created without a parent; adding them to this frame's layout makes the frame their parent
    // and owner.
    min_btn = new QToolButton;
    max_btn = new QToolButton;
    close_btn = new QToolButton;
    buttons = {min_btn, max_btn, close_btn};
    for (QToolButton* button : buttons) {
        button->setFixedSize(29, 24);
        button->setCursor(Qt::PointingHandCursor);
        // A click on these buttons leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        layout->addWidget(button);
    }

    if (window) {
        // The window is also the connection's context object, so Qt drops the connection when the
        // window is destroyed and the captured pointer is not used after that.
        connect(min_btn, &QToolButton::clicked, window, [window] { window->showMinimized(); });
        connect(close_btn, &QToolButton::clicked, window, [window] { window->close(); });
    }
    connect(max_btn, &QToolButton::clicked, this, &WindowControls::toggle_maximize);

    _apply(current_theme());
}

QString WindowControls::current_theme() const { return _theme ? _theme() : QStringLiteral("light"); }

void WindowControls::toggle_maximize()
{
    if (m_window) {
        // The window is asked for its state each time, so a change made by other means is
        // respected.
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
    }
    _apply(current_theme());
}

void WindowControls::_apply(const QString& theme)
{
    const ThemeColors* found = THEMES().find(theme);
    const ThemeColors& colors = found ? *found : THEMES().light;
    // An unknown theme name falls back to the light table and its icon colour; green is used only
    // when the signature table was really found.
    const QString color = (found && theme == u"signature") ? colors.green : colors.icon;

    min_btn->setIcon(svg_icon(icon_path(QStringLiteral("minimize.svg")), color));
    max_btn->setIcon(svg_icon(icon_path(QStringLiteral("maximize.svg")), color));
    close_btn->setIcon(svg_icon(icon_path(QStringLiteral("close.svg")), color));
    for (QToolButton* button : buttons)
        button->setIconSize(QSize(11, 11));

    // Set once on the frame, the QToolButton rules reach all three buttons.
    set_style_sheet(this,
                    QStringLiteral("QToolButton{background:transparent; border:none; border-radius:6px; "
                                   "padding:0; margin:0;}"
                                   "QToolButton:hover{background:%1; border:none;}")
                        .arg(colors.primary_soft));
}

}  // namespace zaruza
