/*
 * A navigation row that pulses while the pointer is over it and calls back with its key on a left
 * press. Enter and leave events start and stop one endless opacity animation on the row's graphics
 * effect. The icon source is kept beside the label so that it can be rendered again at another
 * size.
 */
#include "widgets/sidebar_nav_row.h"

#include "core/fonts.h"
#include "core/ui_scale.h"
#include "widgets/widget_fonts.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QtDebug>

#include <exception>

namespace zaruza {

namespace {
const QString kTransparent = QStringLiteral("background:transparent; border:none;");
constexpr int kIconSide = 21;
}  // namespace

SidebarNavRow::SidebarNavRow(const QString& key, Callback callback, QWidget* parent)
    : QFrame(parent), _key(key), _callback(std::move(callback))
{
    setObjectName(QStringLiteral("navButton"));
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);

    _hover_effect = new QGraphicsOpacityEffect(this);
    _hover_effect->setOpacity(1.0);
    // The row takes ownership of the effect, which applies to the icon and text as well.
    setGraphicsEffect(_hover_effect);

    _breathing = new QPropertyAnimation(_hover_effect, "opacity", this);
    _breathing->setDuration(1050);
    // One cycle lasts 1050 ms: opacity falls from 1.0 to 0.72 at 525 ms and returns to 1.0. Equal
    // start and end values let the endless loop repeat without a jump.
    _breathing->setStartValue(1.0);
    _breathing->setKeyValueAt(0.5, 0.72);
    _breathing->setEndValue(1.0);
    _breathing->setEasingCurve(QEasingCurve::InOutSine);
    _breathing->setLoopCount(-1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);

    _icon = new QLabel;
    _icon->setFixedSize(kIconSide, kIconSide);
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setStyleSheet(kTransparent);
    layout->addWidget(_icon, 0, Qt::AlignVCenter);
    layout->addSpacing(9);

    _text = new QLabel;
    _text->setObjectName(QStringLiteral("navText"));
    _text->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    _text->setStyleSheet(kTransparent);
    keep_text_on_leading_edge(_text);
    layout->addWidget(_text, 1);
}

void SidebarNavRow::setIcon(const QIcon& icon)
{
    _icon_source = icon;
    // Renders at the default 21 px, so a different size has to be set after the icon.
    show_icon(QSize(kIconSide, kIconSide));
}

void SidebarNavRow::setIconSize(const QSize& size)
{
    _icon->setFixedSize(size);
    // Before the first setIcon() there is nothing to render and only the label's box changes.
    if (_icon_source)
        show_icon(size);
}

// Requires a stored icon; setIcon() assigns it first and setIconSize() checks for it.
void SidebarNavRow::show_icon(const QSize& size) { _icon->setPixmap(_icon_source->pixmap(size)); }

void SidebarNavRow::setText(const QString& text) { _text->setText(text); }

void SidebarNavRow::setSelected(bool selected)
{
    // Starts from the current font and reads the family anew, so calling this again after a
    // language change updates the family and size too. The selected state itself is not stored.
    QFont font = _text->font();
    font.setFamily(UI_FONT_FAMILY());
    // Only the Arabic label follows the UI scale; every other language keeps a flat 9 points.
    if (UI_FONT_FAMILY() == CAIRO_FONT_FAMILY)
        font.setPointSizeF(ui_pt(9));
    else
        font.setPointSize(9);
    font.setWeight(selected ? QFont::Bold : QFont::Normal);
    _text->setFont(font);
}

void SidebarNavRow::enterEvent(QEnterEvent* event)
{
    // Moving within the row sends no new enter, but a stray one must not restart the cycle.
    if (_breathing->state() != QAbstractAnimation::Running)
        _breathing->start();
    QFrame::enterEvent(event);
}

void SidebarNavRow::leaveEvent(QEvent* event)
{
    _breathing->stop();
    // Stopping leaves the opacity wherever the cycle was, for example at 0.8, so full opacity is
    // restored by hand.
    _hover_effect->setOpacity(1.0);
    QFrame::leaveEvent(event);
}

void SidebarNavRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && _callback) {
        try {
            // The key and the base handler are still used after this call, so the callback must
            // not delete the row directly; deleteLater() is fine.
            _callback(_key);
        } catch (const std::exception& e) {
            qWarning("Navigation to \"%s\" failed: %s", qPrintable(_key), e.what());
        } catch (...) {
            qWarning("Navigation to \"%s\" failed", qPrintable(_key));
        }
    }
    // The base handler leaves the press unaccepted, so it also reaches the ancestors.
    QFrame::mousePressEvent(event);
}

}  // namespace zaruza
