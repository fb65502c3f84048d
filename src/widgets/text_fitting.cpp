/*
 * Shrinks and then elides captions until they fit their width, and records on each widget, as
 * dynamic properties, what the owner set and what was shown instead. fit_single_line_texts()
 * selects the labels and push buttons, works out their room and passes them to fit(), which gets
 * its starting point from owner_text() and owner_size(). Widgets need their laid-out widths before
 * a run, because the room is read from their current geometry.
 */
#include "widgets/text_fitting.h"

#include "core/ui_scale.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace zaruza {
namespace {

constexpr double SHRINK_STEP = 0.25;
constexpr const char* FULL_TEXT = "_zaruzaFullText";
constexpr const char* SHOWN_TEXT = "_zaruzaShownText";
constexpr const char* BASE_PT = "_zaruzaBasePt";
constexpr const char* FITTED_PT = "_zaruzaFittedPt";

// The text and size the owner set last: what this pass left is recognised and undone.
QString owner_text(const QWidget* widget, const QString& shown)
{
    // If "Settings" was last shown as "Sett…" and the widget still holds "Sett…", the owner has
    // not changed it and fitting starts from "Settings". Any other text is new and counts as the
    // owner's.
    if (widget->property(SHOWN_TEXT).toString() == shown && widget->property(FULL_TEXT).isValid())
        return widget->property(FULL_TEXT).toString();
    return shown;
}

double owner_size(const QWidget* widget)
{
    const double current = widget->font().pointSizeF();
    const QVariant fitted = widget->property(FITTED_PT);
    // The same test for the size: with base 10 and fitted 8.5, a widget still at 8.5 starts again
    // from 10, so text can grow back when the room does.
    if (fitted.isValid() && qFuzzyCompare(fitted.toDouble(), current) && widget->property(BASE_PT).isValid())
        return widget->property(BASE_PT).toDouble();
    return current;
}

// Fits text into room by size, then by eliding; returns the text to show.
template <class SetText>
void fit(QWidget* widget, const QString& shown, int room, double floor, int extra, SetText set_text)
{
    const QString full = owner_text(widget, shown);
    QFont font = widget->font();
    double size = owner_size(widget);
    // A font set in pixels reports a point size of -1, which leaves nothing to shrink in points.
    if (size <= 0 || full.trimmed().isEmpty() || room <= 0)
        return;
    widget->setProperty(BASE_PT, size);
    font.setPointSizeF(size);
    widget->setFont(font);
    // Measured with the font the widget really draws with: a style sheet may pin its own.
    const QString plain = QString(full).remove(QLatin1Char('&'));
    // Asks for the metrics on every call, so the loop below measures the font it has just set.
    // extra is the width needed besides the text.
    const auto advance = [&] { return widget->fontMetrics().horizontalAdvance(plain) + extra; };
    while (size > floor && advance() > room) {
        // The last step is clipped to the floor: from 7.6 with a floor of 7.5 the size becomes
        // 7.5, not 7.35, and the loop ends.
        size = std::max(floor, size - SHRINK_STEP);
        font.setPointSizeF(size);
        widget->setFont(font);
    }
    // Read back from the widget rather than taken from size, because owner_size() will compare it
    // with the widget's own font.
    widget->setProperty(FITTED_PT, widget->font().pointSizeF());
    QString text = full;
    if (advance() > room) {
        text = widget->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, room - extra));
        widget->setToolTip(full);
    } else if (widget->property(SHOWN_TEXT).toString() != full
               && widget->toolTip() == widget->property(FULL_TEXT).toString()) {
        widget->setToolTip(QString());  // the tip this pass set for an earlier text
    }
    widget->setProperty(FULL_TEXT, full);
    widget->setProperty(SHOWN_TEXT, text);
    if (text != shown)
        set_text(text);
}

}  // namespace

int text_room(const QWidget* widget)
{
    int room = widget->contentsRect().width();
    // contentsRect() does not account for a label's margin. An automatic indent is negative and
    // counts as 0.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        room -= 2 * label->margin() + std::max(0, label->indent());
    const QWidget* parent = widget->parentWidget();
    // A window's position is not relative to its parent, so only embedded widgets are cut.
    if (parent && !widget->isWindow()) {
        const QRect shown = parent->layout() ? parent->layout()->contentsRect() : parent->rect();
        const QRect contents = widget->contentsRect().translated(widget->pos());
        // If the parent shows x 0 to 99 and the contents span 10 to 129, 30 pixels are cut and a
        // room of 120 becomes 90.
        const int cut = std::max(0, contents.right() - shown.right()) + std::max(0, shown.left() - contents.left());
        room -= cut;
    }
    return room;
}

void fit_single_line_texts(QWidget* root, double minimum_pt)
{
    if (!root)
        return;
    // A scale below 1 does not lower the floor: 7.5 stays 7.5 at 0.8 and becomes 11.25 at 1.5.
    const double floor = std::max(minimum_pt, minimum_pt * UI_SCALE());
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        // Visibility is judged relative to root, so the pass also works while root itself is still
        // hidden.
        if (label->wordWrap() || !label->isVisibleTo(root) || label->width() <= 0 || !label->pixmap().isNull()
            || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const QString shown = label->text();
        if (shown.contains(QLatin1Char('\n')))
            continue;
        fit(label, shown, text_room(label), floor, 0, [label](const QString& text) { label->setText(text); });
    }
    const QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (!button->isVisibleTo(root) || button->width() <= 0)
            continue;
        const QString shown = button->text();
        int extra = ui_px(16);
        if (!button->icon().isNull())
            extra += button->iconSize().width() + ui_px(5);
        fit(button, shown, button->contentsRect().width(), floor, extra,
            [button](const QString& text) { button->setText(text); });
    }
}

}  // namespace zaruza
