#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>

class QMenu;

namespace zaruza {

struct ThemeColors;

// The header's language switch: the current language's flag with a small chevron, opening a
// menu of the seven languages at a press.
class LanguageButton : public QToolButton {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString&)>;

    explicit LanguageButton(QWidget* parent = nullptr);

    // Face, style sheet and a freshly built menu. A code without a flag of its own shows the
    // English flag; the code is kept as given.
    void apply(const ThemeColors& colors, const QString& lang, Callback callback);
    // A new menu of the seven languages whose entries call `callback` with their code. The
    // menu it replaces is released once control is back in the event loop, so an entry of the
    // old menu may rebuild the button from inside its own delivery.
    void build_menu(const ThemeColors& colors, Callback callback);

    QString lang = QStringLiteral("ita");
    QPointer<QMenu> m_menu;
};

}  // namespace zaruza
