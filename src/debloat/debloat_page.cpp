/*
 * Shows the Debloat launcher page with built-in captions, then re-captions and repaints it
 * whenever a theme and a language are applied. The constructor only hands the texts and the
 * button's callback to the base class; apply works on the inherited widgets and rebuilds every
 * sheet from its two arguments, so it can be repeated at will.
 */
#include "debloat/debloat_page.h"

#include "core/ui_scale.h"
#include "widgets/style_sheet.h"

#include <QLabel>
#include <QPushButton>

#include <utility>

namespace zaruza {

using namespace Qt::StringLiterals;

DebloatPage::DebloatPage(std::function<void()> callback, QWidget* parent)
    : LauncherPage(std::move(callback),
                   {u"Debloat"_s, u"Rimuovi il bloatware di Windows senza modificare le impostazioni di sistema."_s,
                    u"Windows Bloatware"_s, u"Scegli le app Windows da rimuovere nella finestra Debloat."_s,
                    u"Open Debloat"_s},
                   parent)
{
    setObjectName(u"debloatPage"_s);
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
    // A QLabel is itself a QFrame, so a label inside a card would match the card's QFrame rule;
    // clearing border and background here stops it from drawing a card of its own.
    const auto label = [](const QString& color) {
        return u"color:"_s + color + u";border:none;background:transparent;"_s;
    };
    set_style_sheet(header, card);
    set_style_sheet(panel, card);
    set_style_sheet(title, label(c.text));
    set_style_sheet(subtitle, label(c.muted));
    set_style_sheet(panel_title, label(c.text));
    set_style_sheet(panel_text, label(c.muted));
    // The number is written without trailing zeros and with a dot in any locale, so 9.0 becomes 9
    // and 6.75 stays 6.75, as a style sheet needs.
    set_style_sheet(open_btn,
                    u"QPushButton{background:"_s + (signature ? c.green : c.primary) + u";color:"_s
                        + (signature ? u"#10122A"_s : u"#FFFFFF"_s) + u";border:none;border-radius:8px;font:600 "_s
                        + QString::number(ui_pt(9), 'g', 6) + u"pt '"_s + UI_FONT_FAMILY()
                        + u"';} QPushButton:hover{background:"_s + c.border_strong + u";}"_s);
}

}  // namespace zaruza
