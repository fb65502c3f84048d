/*
 * Builds a page of two stacked cards and connects the button to the open callback. The constructor
 * sets layout, fonts and starting texts but no style sheets; the widgets stay reachable as members
 * so that a derived page can rewrite them later.
 */
#include "widgets/launcher_page.h"

#include "core/ui_scale.h"
#include "widgets/widget_fonts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zaruza {

LauncherPage::LauncherPage(std::function<void()> callback, const LauncherTexts& start_texts, QWidget* parent)
    : QFrame(parent), open_callback(std::move(callback))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(10);

    header = new QFrame(this);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(13, 12, 13, 12);
    header_layout->setSpacing(3);
    title = new QLabel(start_texts.title, header);
    title->setFont(ui_font(11, QFont::Bold));
    subtitle = new QLabel(start_texts.subtitle, header);
    subtitle->setFont(ui_font(8));
    subtitle->setWordWrap(true);
    header_layout->addWidget(title);
    header_layout->addWidget(subtitle);
    // Stretch 0 here against 1 for the panel gives spare height to the panel, while the header
    // keeps the height its texts need.
    layout->addWidget(header, 0);

    panel = new QFrame(this);
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(13, 14, 13, 14);
    panel_layout->setSpacing(8);
    panel_title = new QLabel(start_texts.panel_title, panel);
    panel_title->setFont(ui_font(9, QFont::DemiBold));
    panel_text = new QLabel(start_texts.panel_text, panel);
    panel_text->setFont(ui_font(8));
    panel_text->setWordWrap(true);
    open_btn = new QPushButton(start_texts.button, panel);
    open_btn->setFixedHeight(40);
    open_btn->setCursor(Qt::PointingHandCursor);
    panel_layout->addWidget(panel_title);
    panel_layout->addWidget(panel_text);
    // Takes up the panel's free height and so holds the button at the bottom edge.
    panel_layout->addStretch(1);
    panel_layout->addWidget(open_btn);
    layout->addWidget(panel, 1);

    // The page titles stay Latin ("Debloat", "Process Manager") in every language: without
    // this they would sit on the trailing side of a right-to-left interface.
    for (QLabel* label : {title, subtitle, panel_title, panel_text})
        keep_text_on_leading_edge(label);

    connect(open_btn, &QPushButton::clicked, this, [this] {
        // The member is read at each click, so a callback assigned later takes effect without
        // reconnecting. With an empty one the button does nothing; calling an empty std::function
        // would throw.
        if (open_callback)
            open_callback();
    });
}

}  // namespace zaruza
