/*
 * Lays out a page with a hero of logo and wordmark, a table of three facts, two text cards and a
 * contact button. The constructor creates the widgets without their texts and colours; apply then
 * writes both, redraws the logo and can be run again for another theme or language. Because of
 * that split, the page has no wording to show until apply has run once.
 */
#include "pages/info_page.h"

#include "core/icons.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "pages/page_sheets.h"
#include "widgets/brand_wordmark.h"
#include "widgets/style_sheet.h"
#include "widgets/widget_fonts.h"

#include <QColor>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace zaruza {

namespace {

QLabel* label_with(const QFont& font, bool wrap = false)
{
    QLabel* label = plain_label();
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

// A card with a heading and a wrapped body.
QFrame* text_card(QLabel*& heading, QLabel*& body)
{
    auto* card = new QFrame;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(15, 12, 15, 13);
    layout->setSpacing(6);
    // heading and body are references to the caller's pointers, so assigning them here fills the
    // page's members; the card itself has no parent until the caller adds it to a layout.
    heading = label_with(ui_font(10, QFont::Bold));
    body = label_with(ui_font(9), true);
    layout->addWidget(heading);
    layout->addWidget(body);
    return card;
}

}  // namespace

InfoPage::InfoPage(QWidget* parent) : QWidget(parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 2);
    root->setSpacing(10);

    hero = new QFrame;
    hero->setFixedHeight(150);
    auto* hero_row = new QHBoxLayout(hero);
    hero_row->setContentsMargins(18, 16, 18, 16);
    hero_row->setSpacing(14);
    logo = new QLabel;
    logo->setFixedSize(96, 96);
    logo->setAlignment(Qt::AlignCenter);
    // With no offset the shadow spreads evenly and reads as a glow. The label takes ownership of
    // the effect, and apply sets its colour through the kept pointer.
    logo_glow = new QGraphicsDropShadowEffect(logo);
    logo_glow->setBlurRadius(ui_px(24));
    logo_glow->setOffset(0, 0);
    logo->setGraphicsEffect(logo_glow);
    hero_row->addWidget(logo, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    title = new BrandWordmark(true);
    tagline = label_with(ui_font(9), true);
    // Equal stretches above and below keep wordmark and tagline centred in the hero's fixed
    // height.
    column->addStretch(1);
    column->addWidget(title);
    column->addWidget(tagline);
    column->addStretch(1);
    hero_row->addLayout(column, 1);
    root->addWidget(hero);

    identity = new QFrame;
    auto* grid = new QGridLayout(identity);
    grid->setContentsMargins(15, 12, 15, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    // The labels do not exist yet, so the table holds the addresses of the member pointers and the
    // loop fills them: row 1, column 1 creates version_value.
    QLabel** rows[3][2] = {
        {&creator_label, &creator_value}, {&version_label, &version_value}, {&platform_label, &platform_value}};
    for (int row = 0; row < 3; ++row) {
        *rows[row][0] = label_with(ui_font(8, QFont::DemiBold));
        *rows[row][1] = label_with(ui_font(9, QFont::DemiBold), true);
        (*rows[row][1])->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        keep_text_on_trailing_edge(*rows[row][1]);
        grid->addWidget(*rows[row][0], row, 0);
        grid->addWidget(*rows[row][1], row, 1);
    }
    root->addWidget(identity);

    about_card = text_card(about_title, about_body);
    root->addWidget(about_card);
    principles_card = text_card(principles_title, principles_body);
    root->addWidget(principles_card);

    contact_btn = new QPushButton;
    contact_btn->setObjectName(QStringLiteral("contactButton"));
    contact_btn->setFixedHeight(46);
    contact_btn->setCursor(Qt::PointingHandCursor);
    root->addWidget(contact_btn);
    root->addStretch(1);
    copyright = label_with(ui_font(8), true);
    copyright->setAlignment(Qt::AlignCenter);
    root->addWidget(copyright);
}

void InfoPage::apply(const ThemeColors& c, const TextTable& t)
{
    auto text = [&t](const char* key) { return t[QString::fromLatin1(key)]; };
    title->setText(text("info_title"));
    tagline->setText(text("info_tagline"));
    creator_label->setText(text("info_creator_label"));
    creator_value->setText(text("info_creator"));
    version_label->setText(text("info_version_label"));
    version_value->setText(QStringLiteral("v") + APP_VERSION);
    platform_label->setText(text("info_platform_label"));
    platform_value->setText(text("info_platform"));
    about_title->setText(text("info_about_title"));
    about_body->setText(text("info_about_body"));
    principles_title->setText(text("info_principles_title"));
    principles_body->setText(text("info_principles_body"));
    contact_btn->setText(text("contact_us"));
    copyright->setText(text("info_copyright"));

    // A missing or unreadable logo file leaves the square transparent; the page still works.
    QPixmap pixmap(76, 76);
    // A new pixmap starts with undefined contents, so it must be cleared before the logo is drawn
    // or the drawing is skipped. At 76 in a 96 square it leaves 10 pixels on each side.
    pixmap.fill(Qt::transparent);
    const QByteArray svg = svg_bytes(paths().LOGO);
    if (!svg.isNull()) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            QPainter painter(&pixmap);
            renderer.render(&painter, QRectF(0, 0, 76, 76));
            painter.end();
        }
    }
    logo->setPixmap(pixmap);

    // Compares addresses, not colours: c must be the entry inside THEMES(), since a copy of the
    // signature theme would get the ordinary glow and button.
    const bool signature = &c == &THEMES().signature;
    QColor glow(c.ring);
    // Out of 255, this is about 61 percent opacity for signature and 41 percent for the others.
    glow.setAlpha(signature ? 155 : 105);
    logo_glow->setColor(glow);

    // QLabel derives from QFrame, so this rule also matches the labels inside each card. The logo
    // and the text labels therefore get sheets of their own below, which outrank the inherited
    // one.
    const QString card = QStringLiteral("QFrame { background:") + c.card + QStringLiteral("; border:1px solid ")
        + c.border + QStringLiteral("; border-radius:9px; }");
    for (QFrame* frame : {hero, identity, about_card, principles_card})
        set_style_sheet(frame, card);
    set_style_sheet(logo, QStringLiteral("background:transparent; border:none;"));
    title->setTheme(c);
    for (QLabel* label : {creator_value, version_value, platform_value, about_title, principles_title})
        set_style_sheet(label, plain_label_sheet(c.text));
    for (QLabel* label :
         {tagline, creator_label, version_label, platform_label, about_body, principles_body, copyright})
        set_style_sheet(label, plain_label_sheet(c.muted));

    const QString accent = signature ? c.green : c.primary;
    const QString foreground = signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF");
    // The pressed rule comes after hover because both match while the mouse holds the button down,
    // and of equal rules the last wins.
    set_style_sheet(contact_btn,
                    QStringLiteral("QPushButton#contactButton { background:") + accent + QStringLiteral("; color:")
                        + foreground + QStringLiteral("; border:none; border-radius:9px; font:700 ")
                        + sheet_point_size(9) + QStringLiteral("pt '") + UI_FONT_FAMILY()
                        + QStringLiteral("'; } QPushButton#contactButton:hover { background:") + c.border_strong
                        + QStringLiteral("; } QPushButton#contactButton:pressed { background:") + c.primary_soft
                        + QStringLiteral("; }"));
}

}  // namespace zaruza
