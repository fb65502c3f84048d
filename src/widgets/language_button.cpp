/*
 * Shows the current language as a flag and offers the others in a popup menu. apply() records the
 * code, sets flag and style, then passes the callback on to build_menu(), which replaces the whole
 * menu. Choosing an entry runs the callback with that entry's code, and the callback may call
 * apply() again while the old menu is still delivering the signal.
 */
#include "widgets/language_button.h"

#include "core/icons.h"
#include "core/paths.h"
#include "core/texts.h"
#include "core/themes.h"

#include <QAction>
#include <QMenu>
#include <QtDebug>

#include <exception>

namespace zaruza {

LanguageButton::LanguageButton(QWidget* parent) : QToolButton(parent)
{
    setFixedSize(50, 30);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
}

void LanguageButton::apply(const ThemeColors& colors, const QString& lang_, Callback callback)
{
    lang = lang_;
    // The code only selects a table entry; it never becomes part of a path itself.
    const QString flag = LANGUAGE_FLAGS().value(lang, QStringLiteral("flag_eng.svg"));
    setIcon(QIcon(language_pixmap(icon_path(flag))));
    setIconSize(QSize(50, 30));
    setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; "
                                 "border-radius: 8px; padding: 0; margin: 0; }"
                                 "QToolButton:hover { background: %4; }"
                                 "QToolButton::menu-indicator { image: none; width: 0px; }")
                      .arg(colors.text, colors.panel, colors.border, colors.primary_soft));
    build_menu(colors, std::move(callback));
}

void LanguageButton::build_menu(const ThemeColors& colors, Callback callback)
{
    // The button owns the menu and the menu owns its actions, so deleting a menu also removes its
    // entries and their connections.
    auto* menu = new QMenu(this);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                                       "QMenu::item { padding: 6px 14px 6px 7px; border-radius: 5px; }"
                                       "QMenu::item:selected { background: %4; }")
                            .arg(colors.panel, colors.text, colors.border, colors.primary_soft));

    for (const LanguageOption& option : LANGUAGE_OPTIONS()) {
        auto* action = new QAction(language_action_icon(icon_path(option.flag_file)), option.native_name, menu);
        const QString code = option.code;
        // Callback and code are captured by value, because both the parameter and the loop
        // variable are gone by the time an entry is chosen.
        connect(action, &QAction::triggered, action, [callback, code](bool) {
            if (!callback)
                return;
            // Exceptions must not travel from a slot into Qt's event loop, so a failed switch ends
            // here as a warning.
            try {
                callback(code);
            } catch (const std::exception& e) {
                qWarning("Switching the language to \"%s\" failed: %s", qPrintable(code), e.what());
            } catch (...) {
                qWarning("Switching the language to \"%s\" failed", qPrintable(code));
            }
        });
        menu->addAction(action);
    }

    // Remembered before m_menu is overwritten. It is null on the first build, and also if the menu
    // was destroyed elsewhere, since m_menu is a QPointer.
    QMenu* previous = m_menu;
    m_menu = menu;
    setMenu(menu);
    // Never deleted on the spot: the old menu may be the one whose entry is calling back
    // into this rebuild right now.
    if (previous)
        previous->deleteLater();
}

}  // namespace zaruza
