#include "debloat/debloat_page.h"

#include "core/ui_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zaruza {

using namespace Qt::StringLiterals;

DebloatPage::DebloatPage(std::function<void()> callback, QWidget* parent)
    : QFrame(parent), open_callback(std::move(callback))
{
    setObjectName(u"debloatPage"_s);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->setSpacing(10);

    header = new QFrame(this);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(13, 12, 13, 12);
    header_layout->setSpacing(3);
    title = new QLabel(u"Debloat"_s, header);
    title->setFont(ui_font(11, QFont::Bold));
    subtitle = new QLabel(u"Rimuovi il bloatware di Windows senza modificare le impostazioni di sistema."_s, header);
    subtitle->setWordWrap(true);
    subtitle->setFont(ui_font(8));
    header_layout->addWidget(title);
    header_layout->addWidget(subtitle);
    root->addWidget(header, 0);

    panel = new QFrame(this);
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(13, 14, 13, 14);
    panel_layout->setSpacing(8);
    panel_title = new QLabel(u"Windows Bloatware"_s, panel);
    panel_title->setFont(ui_font(9, QFont::DemiBold));
    panel_text = new QLabel(u"Scegli le app Windows da rimuovere nella finestra Debloat."_s, panel);
    panel_text->setWordWrap(true);
    panel_text->setFont(ui_font(8));
    open_btn = new QPushButton(u"Open Debloat"_s, panel);
    open_btn->setFixedHeight(40);
    open_btn->setCursor(Qt::PointingHandCursor);
    connect(open_btn, &QPushButton::clicked, this, [this] {
        if (open_callback)
            open_callback();
    });
    panel_layout->addWidget(panel_title);
    panel_layout->addWidget(panel_text);
    panel_layout->addStretch(1);
    panel_layout->addWidget(open_btn);
    root->addWidget(panel, 1);
}

void DebloatPage::apply(const ThemeColors& c, const TextTable& t)
{
    const bool signature = c == THEMES().signature;

    title->setText(t[u"debloat"_s]);
    subtitle->setText(t[u"debloat_subtitle"_s]);
    panel_title->setText(t[u"windows_bloatware"_s]);
    panel_text->setText(t[u"debloat_panel"_s]);
    open_btn->setText(t[u"open_debloat"_s]);

    const QString card =
        u"QFrame{background:"_s + c.card + u";border:1px solid "_s + c.border + u";border-radius:9px;}"_s;
    const auto label = [](const QString& color) {
        return u"color:"_s + color + u";border:none;background:transparent;"_s;
    };
    header->setStyleSheet(card);
    panel->setStyleSheet(card);
    title->setStyleSheet(label(c.text));
    subtitle->setStyleSheet(label(c.muted));
    panel_title->setStyleSheet(label(c.text));
    panel_text->setStyleSheet(label(c.muted));
    open_btn->setStyleSheet(u"QPushButton{background:"_s + (signature ? c.green : c.primary) + u";color:"_s
                            + (signature ? u"#10122A"_s : u"#FFFFFF"_s) + u";border:none;border-radius:8px;font:600 "_s
                            + QString::number(ui_pt(9), 'g', 6) + u"pt '"_s + UI_FONT_FAMILY()
                            + u"';} QPushButton:hover{background:"_s + c.border_strong + u";}"_s);
}

}  // namespace zaruza
