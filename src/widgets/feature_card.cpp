/*
 * Builds a card whose texts, fonts and colours arrive through apply(). That method keeps the
 * unwrapped description and its starting font, and fit_description() works from those two on each
 * resize, so a card that widens again gets its larger font back. The mouse path goes through the
 * pressed state and emits on release, while keys and the arrow emit at once; all of them send the
 * card's key.
 */
#include "widgets/feature_card.h"

#include "core/fonts.h"
#include "widgets/style_sheet.h"
#include "widgets/widget_fonts.h"

#include "core/paths.h"
#include "core/ui_scale.h"
#include "widgets/arrow_button.h"
#include "widgets/icon_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zaruza {

FeatureCard::FeatureCard(const QString& key_, const QString& icon_name_, QWidget* parent)
    : QFrame(parent), key(key_), icon_name(icon_name_)
{
    // The selectors in apply() address the card by this name, which keeps its border and
    // background off the child labels.
    setObjectName(QStringLiteral("featureCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    // Titles and descriptions come from the translation file: shown as written.
    title = new QLabel;
    title->setTextFormat(Qt::PlainText);
    desc = new QLabel;
    desc->setTextFormat(Qt::PlainText);
    arrow = new ArrowButton;
    icon = new IconLabel(icon_path(icon_name), 34);
    icon->setStyleSheet(QStringLiteral("background:transparent; border:none;"));

    // An ignored width hint lets the surrounding layout choose the width, so long texts cannot
    // widen the card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 13, 10, 9);
    layout->setSpacing(4);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(desc);
    layout->addStretch(1);

    title->setFont(ui_font(11, QFont::Bold));
    desc->setFont(ui_font(8));
    desc->setWordWrap(true);
    // fit_description() also uses this minimum as the least height it may fill.
    desc->setMinimumHeight(38);
    desc->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    keep_text_on_leading_edge(title);
    keep_text_on_leading_edge(desc);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(arrow);
    layout->addLayout(row);

    connect(arrow, &ArrowButton::clicked, this, [this] { emit clicked(key); });
}

void FeatureCard::_set_pressed(bool pressed)
{
    _pressed = pressed;
    setProperty("pressed", pressed);
    // Qt does not re-evaluate property selectors such as [pressed='true'] when a dynamic property
    // changes; the unpolish and polish pair forces it.
    style()->unpolish(this);
    style()->polish(this);
}

void FeatureCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    _set_pressed(true);
    // An accepted press stops here and makes this card receive the matching release.
    event->accept();
}

void FeatureCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the state is cleared below. Dragging off the card before releasing cancels the
    // click.
    const bool activate = _pressed && rect().contains(event->position().toPoint());
    _set_pressed(false);
    if (!activate) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    emit clicked(key);
    event->accept();
}

void FeatureCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit clicked(key);
        event->accept();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void FeatureCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fit_description();
}

void FeatureCard::fit_description()
{
    const int room = desc->contentsRect().width();
    // There is nothing to fit before the layout has given a width or before apply() has given a
    // text; a later resize comes back here.
    if (room <= 0 || m_desc_text.isEmpty())
        return;
    const int height_room = std::max(desc->height(), desc->minimumHeight());
    QFont font = m_desc_font;
    // With a UI scale of 1.2 the floor is 7.8 points; with 0.8 it stays at 6.5.
    const double floor = std::max(6.5, 6.5 * UI_SCALE());
    QString text;
    for (;;) {
        const QFontMetrics metrics(font);
        const QStringList lines = m_desc_text.split(QLatin1Char('\n'));
        text.clear();
        for (int i = 0; i < lines.size(); ++i) {
            text += lines[i];
            // With 150 px of room, a 120 px line keeps its break, while a 180 px line is joined to
            // the next by a space so that its wrapped tail does not end in a short line. The
            // choice is made again for each font size, since a smaller font may let the line fit.
            if (i + 1 < lines.size())
                text += metrics.horizontalAdvance(lines[i]) <= room ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        // Word wrapping does not split a word, so one that is too wide would not show up in the
        // wrapped height and is measured separately.
        int widest_word = 0;
        for (const QString& word :
             QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest_word = std::max(widest_word, metrics.horizontalAdvance(word));
        const int wrapped_height = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text).height();
        if ((widest_word <= room && wrapped_height <= height_room) || font.pointSizeF() <= floor)
            break;
        // Clamping to the floor guarantees that the loop ends: from 8 points down to 6.5 takes at
        // most six steps, and the text is then used even if it still does not fit.
        font.setPointSizeF(std::max(floor, font.pointSizeF() - 0.25));
    }
    // Font and text are set only when they differ, because each change can trigger another layout
    // pass.
    if (desc->font() != font)
        desc->setFont(font);
    if (desc->text() != text)
        desc->setText(text);
}

void FeatureCard::apply(const ThemeColors& colors, const TextTable& texts)
{
    set_style_sheet(this,
                    QStringLiteral("QFrame#featureCard { background:") + colors.card
                        + QStringLiteral("; border:1px solid ") + colors.border
                        + QStringLiteral("; border-radius:9px; } QFrame#featureCard:hover { background:")
                        + colors.primary_soft + QStringLiteral("; border-color:") + colors.border_strong
                        + QStringLiteral("; } QFrame#featureCard[pressed='true'] { background:") + colors.primary_soft
                        + QStringLiteral("; border-color:") + colors.primary + QStringLiteral("; }"));

    set_style_sheet(icon, QStringLiteral("background:transparent; border:none;"));
    icon->setColor(is_signature_green(colors) ? colors.green : colors.icon);

    // Arabic is told by the table itself, not by equal contents.
    if (&texts == &TEXTS().at(QStringLiteral("ara"))) {
        title->setFont(ui_font(9, QFont::Bold));
        QFont small = ui_font(8);
        // A scale of 0.9 gives 6.75, raised to 7.2; a scale of 1.2 gives 9.
        small.setPointSizeF(std::max(7.2, 7.5 * UI_SCALE()));
        desc->setFont(small);
    } else {
        title->setFont(ui_font(11, QFont::Bold));
        desc->setFont(ui_font(8));
    }

    title->setText(texts[key]);
    set_style_sheet(title, QStringLiteral("color:") + colors.text + QStringLiteral("; border:none;"));
    m_desc_text = texts[key + QStringLiteral("_desc")];
    // Taken after the language's font is set and before fitting, so that an earlier shrink never
    // becomes the new starting size.
    m_desc_font = desc->font();
    // Shown unfitted for now, since fit_description() returns early while the label has no width.
    desc->setText(m_desc_text);
    fit_description();
    set_style_sheet(desc, QStringLiteral("color:") + colors.muted + QStringLiteral("; border:none;"));

    arrow->apply(colors);
}

}  // namespace zaruza
