#include "debloat/debloat_window.h"

#include "core/docking.h"
#include "core/geometry.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace zaruza {

DebloatWindow::DebloatWindow(QWidget* owner) : QMainWindow(owner), m_owner(owner)
{
    setWindowTitle(QStringLiteral("ZARUZA — DEBLOAT"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground, true);
    theme = owner ? owner->property("theme").toString() : QStringLiteral("light");
    lang = owner ? owner->property("lang").toString() : QStringLiteral("ita");
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("debloatRoot"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(24, 24, 24, 24);
    m_title = new QLabel(central);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui_font(14, QFont::Bold));
    layout->addWidget(m_title);
    layout->addStretch(1);
    setCentralWidget(central);
    setMinimumSize(ui_px(760), ui_px(761));
    apply_geometry_scale(central, UI_SCALE());
}

void DebloatWindow::apply_theme(const QString& theme_name, const QString& lang_code)
{
    theme = theme_name;
    lang = lang_code;
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    centralWidget()->setStyleSheet(
        QStringLiteral("QWidget#debloatRoot { background:%1; border:1px solid %2; border-radius:12px; }")
            .arg(c.window, c.border));
    m_title->setText(t[QStringLiteral("debloat")]);
    m_title->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.text));
}

void DebloatWindow::_place_right()
{
    if (!m_owner)
        return;
    QScreen* screen = m_owner->screen();
    move(dock_position(m_owner->frameGeometry(),
                       screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt, width()));
}

void DebloatWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    _place_right();
}

}  // namespace zaruza
