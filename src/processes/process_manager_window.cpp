#include "processes/process_manager_window.h"

#include "core/docking.h"
#include "core/geometry.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace zaruza {

ProcessManagerWindow::ProcessManagerWindow(QWidget* owner) : QMainWindow(owner), m_owner(owner)
{
    setWindowTitle(QStringLiteral("ZARUZA — PROCESS MANAGER"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground, true);
    theme = owner ? owner->property("theme").toString() : QStringLiteral("light");
    lang = owner ? owner->property("lang").toString() : QStringLiteral("ita");
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("processRoot"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(24, 24, 24, 24);
    m_title = new QLabel(central);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui_font(14, QFont::Bold));
    layout->addWidget(m_title);
    layout->addStretch(1);
    setCentralWidget(central);
    setMinimumSize(ui_px(920), ui_px(761));
    apply_geometry_scale(central, UI_SCALE());
}

void ProcessManagerWindow::apply_theme(const QString& theme_name, const QString& lang_code)
{
    theme = theme_name;
    lang = lang_code;
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    centralWidget()->setStyleSheet(
        QStringLiteral("QWidget#processRoot { background:%1; border:1px solid %2; border-radius:12px; }")
            .arg(c.window, c.border));
    m_title->setText(t[QStringLiteral("process")]);
    m_title->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.text));
}

void ProcessManagerWindow::_place_right()
{
    if (!m_owner)
        return;
    QScreen* screen = m_owner->screen();
    move(dock_position(m_owner->frameGeometry(),
                       screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt, width()));
}

void ProcessManagerWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    _place_right();
}

void ProcessManagerWindow::closeEvent(QCloseEvent* event)
{
    emit closed();
    event->accept();
    hide();
    deleteLater();
}

}  // namespace zaruza
