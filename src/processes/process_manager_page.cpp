#include "processes/process_manager_page.h"

#include "core/ui_scale.h"
#include "widgets/style_sheet.h"

#include <QLabel>
#include <QPushButton>

#include <utility>

namespace zaruza {

ProcessManagerPage::ProcessManagerPage(std::function<void()> callback, QWidget* parent)
    : LauncherPage(std::move(callback),
                   {QStringLiteral("Process Manager"),
                    QStringLiteral("Controlla rapidamente i processi attivi senza sostituire Task Manager."),
                    QStringLiteral("Processi attivi"),
                    QStringLiteral("Apri il Process Manager per visualizzare i processi divisi per tipo e "
                                   "gestire solo quelli selezionati."),
                    QStringLiteral("Open Process Manager")},
                   parent)
{
}

void ProcessManagerPage::apply(const ThemeColors& c, const TextTable& t)
{
    // Told by identity: an equal copy of the signature table counts as light.
    const bool signature = &c == &THEMES().signature;
    title->setText(t[QStringLiteral("process")]);
    subtitle->setText(t[QStringLiteral("process_subtitle")]);
    panel_title->setText(t[QStringLiteral("active_processes")]);
    panel_text->setText(t[QStringLiteral("process_panel")]);
    open_btn->setText(t[QStringLiteral("open_process")]);

    const QString card =
        QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 9px; }").arg(c.card, c.border);
    set_style_sheet(header, card);
    set_style_sheet(panel, card);
    const QString label = QStringLiteral("background: transparent; color: %1; border: none;");
    set_style_sheet(title, label.arg(c.text));
    set_style_sheet(panel_title, label.arg(c.text));
    set_style_sheet(subtitle, label.arg(c.muted));
    set_style_sheet(panel_text, label.arg(c.muted));
    set_style_sheet(
        open_btn,
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; font-weight: 600; "
                       "font-size: %3pt; font-family: '%4'; }"
                       "QPushButton:hover { background: %5; }")
            .arg(signature ? c.green : c.primary, signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF"),
                 QString::number(ui_pt(9), 'g', 6), UI_FONT_FAMILY(), c.border_strong));
}

}  // namespace zaruza
