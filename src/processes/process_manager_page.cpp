#include "processes/process_manager_page.h"

#include "core/ui_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zaruza {

ProcessManagerPage::ProcessManagerPage(std::function<void()> callback, QWidget* parent)
    : QFrame(parent), open_callback(std::move(callback))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(10);

    header = new QFrame(this);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(13, 12, 13, 12);
    header_layout->setSpacing(3);
    title = new QLabel(QStringLiteral("Process Manager"), header);
    title->setFont(ui_font(11, QFont::Bold));
    subtitle =
        new QLabel(QStringLiteral("Controlla rapidamente i processi attivi senza sostituire Task Manager."), header);
    subtitle->setFont(ui_font(8));
    subtitle->setWordWrap(true);
    header_layout->addWidget(title);
    header_layout->addWidget(subtitle);
    layout->addWidget(header, 0);

    panel = new QFrame(this);
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(13, 14, 13, 14);
    panel_layout->setSpacing(8);
    panel_title = new QLabel(QStringLiteral("Processi attivi"), panel);
    panel_title->setFont(ui_font(9, QFont::DemiBold));
    panel_text = new QLabel(QStringLiteral("Apri il Process Manager per visualizzare i processi divisi per tipo e "
                                           "gestire solo quelli selezionati."),
                            panel);
    panel_text->setFont(ui_font(8));
    panel_text->setWordWrap(true);
    open_btn = new QPushButton(QStringLiteral("Open Process Manager"), panel);
    open_btn->setFixedHeight(40);
    open_btn->setCursor(Qt::PointingHandCursor);
    panel_layout->addWidget(panel_title);
    panel_layout->addWidget(panel_text);
    panel_layout->addStretch(1);
    panel_layout->addWidget(open_btn);
    layout->addWidget(panel, 1);

    connect(open_btn, &QPushButton::clicked, this, [this] {
        if (open_callback)
            open_callback();
    });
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
    header->setStyleSheet(card);
    panel->setStyleSheet(card);
    const QString label = QStringLiteral("background: transparent; color: %1; border: none;");
    title->setStyleSheet(label.arg(c.text));
    panel_title->setStyleSheet(label.arg(c.text));
    subtitle->setStyleSheet(label.arg(c.muted));
    panel_text->setStyleSheet(label.arg(c.muted));
    open_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; font-weight: 600; "
                       "font-size: %3pt; font-family: '%4'; }"
                       "QPushButton:hover { background: %5; }")
            .arg(signature ? c.green : c.primary, signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF"),
                 QString::number(ui_pt(9), 'g', 6), UI_FONT_FAMILY(), c.border_strong));
}

}  // namespace zaruza
