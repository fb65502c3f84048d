/*
 * Keeps a checked flag and mirrors it in the visibility of a check-mark label lying over a
 * coloured frame. A left press goes through click() to setChecked(), which emits toggled() only
 * when the value changes. setThemeColors() stores the colours and has _refresh_style() rebuild
 * both sheets, without touching the flag or emitting.
 */
#include "widgets/themed_check_indicator.h"

#include "core/ui_scale.h"
#include "widgets/style_sheet.h"

#include <QLabel>
#include <QMouseEvent>

namespace zaruza {

ThemedCheckIndicator::ThemedCheckIndicator(QWidget* parent)
    : QFrame(parent), _box_color(QStringLiteral("#7A3DE2")), _check_color(QStringLiteral("#4CFB77")),
      _border_color(QStringLiteral("#7A3DE2"))
{
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    _mark = new QLabel(QString(QChar(0x2713)), this);
    _mark->setAlignment(Qt::AlignCenter);
    _mark->setGeometry(0, 0, 16, 16);
    // A press on the glyph must reach the indicator.
    _mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    _mark->setFont(ui_font(10, QFont::Bold));
    _mark->hide();
    // Must follow the creation of the mark, which _refresh_style() uses without a check.
    _refresh_style();
}

void ThemedCheckIndicator::setChecked(bool value)
{
    // Also ends the loop that would arise if a slot of toggled() set the same value back.
    if (value == _checked)
        return;
    _checked = value;
    _mark->setVisible(_checked);
    update();
    emit toggled(_checked);
}

void ThemedCheckIndicator::click() { setChecked(!_checked); }

void ThemedCheckIndicator::setThemeColors(const QString& box_color, const QString& check_color,
                                          const QString& border_color)
{
    _box_color = box_color;
    _check_color = check_color;
    _border_color = border_color;
    _refresh_style();
}

void ThemedCheckIndicator::_refresh_style()
{
    set_style_sheet(this,
                    QStringLiteral("QFrame { background:") + _box_color + QStringLiteral("; border:1px solid ")
                        + _border_color + QStringLiteral("; border-radius:2px; }"));
    // QLabel derives from QFrame, so the frame's rule above would also give the mark a background
    // and border; its own sheet cancels them.
    set_style_sheet(_mark,
                    QStringLiteral("QLabel { color:") + _check_color
                        + QStringLiteral("; background:transparent; border:none; }"));
    _mark->setVisible(_checked);
    _mark->raise();
    update();
}

void ThemedCheckIndicator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The state flips on the press, without waiting for the release.
    click();
    event->accept();
}

}  // namespace zaruza
