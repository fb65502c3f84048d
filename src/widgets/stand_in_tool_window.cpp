/*
 * Builds a frameless window whose visible panel is the central widget, painted with rounded
 * corners by a style sheet. The constructor takes the theme and language names from the owner but
 * does not colour the panel; apply_theme() does that and sets the title. apply() turns its tables
 * back into names and goes through apply_theme(), so both routes leave theme and lang current.
 */
#include "widgets/stand_in_tool_window.h"

#include "core/docking.h"
#include "widgets/geometry.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "widgets/page_title.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace zaruza {

StandInToolWindow::StandInToolWindow(QWidget* owner, const QString& window_title, const QString& root_name,
                                     const QString& title_key, int minimum_width)
    : QMainWindow(owner), m_owner(owner), m_root_name(root_name), m_title_key(title_key)
{
    setWindowTitle(window_title);
    // Qt::Window keeps this a separate window although it has a parent.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    // Without translucency the corners outside the panel's 12 px radius would be filled in.
    setAttribute(Qt::WA_TranslucentBackground, true);
    // The fixed defaults serve only a window without an owner; an owner lacking the property gives
    // an empty string.
    theme = owner ? owner->property("theme").toString() : QStringLiteral("light");
    lang = owner ? owner->property("lang").toString() : QStringLiteral("ita");
    auto* central = new QWidget(this);
    central->setObjectName(root_name);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(24, 24, 24, 24);
    m_title = make_page_title(central);
    layout->addWidget(m_title);
    layout->addStretch(1);
    setCentralWidget(central);
    setMinimumSize(ui_px(minimum_width), ui_px(761));
    apply_geometry_scale(central, UI_SCALE());
}

void StandInToolWindow::apply_theme(const QString& theme_name, const QString& lang_code)
{
    theme = theme_name;
    lang = lang_code;
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    // The sheet selects the panel by object name, so widgets inside it do not get the border too.
    centralWidget()->setStyleSheet(
        QStringLiteral("QWidget#%1 { background:%2; border:1px solid %3; border-radius:12px; }")
            .arg(m_root_name, c.window, c.border));
    set_page_title(m_title, t[m_title_key], c);
}

void StandInToolWindow::apply(const ThemeColors& colors, const TextTable& texts)
{
    const QString theme_name = THEMES().name_of(colors);
    const QString lang_code = TEXTS().code_of(texts);
    apply_theme(theme_name.isEmpty() ? QStringLiteral("light") : theme_name,
                lang_code.isEmpty() ? QStringLiteral("ita") : lang_code);
}

void StandInToolWindow::_place_right()
{
    if (!m_owner)
        return;
    QScreen* screen = m_owner->screen();
    move(dock_position(m_owner->frameGeometry(),
                       screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt, width()));
}

void StandInToolWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Placed at every show, since the owner may have moved while this window was hidden.
    _place_right();
}

}  // namespace zaruza
