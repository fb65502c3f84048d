/*
 * Applies a language's font family and reading direction: apply_language_direction() to the
 * application, apply_widget_font_family() to an existing widget tree. Separately, the two
 * keep_text functions rely on EdgeKeeper, an event filter that recomputes a label's alignment when
 * its layout direction changes.
 */
#include "widgets/widget_fonts.h"

#include "core/ui_scale.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

namespace zaruza {
namespace {

// Null before the application exists and also for a plain QCoreApplication;
// apply_language_direction() then skips the application's own direction and font.
QGuiApplication* gui_app() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

void set_family_on(QWidget* widget, const QString& family)
{
    QFont font = widget->font();
    font.setFamily(family);
    // A class with its own font operation (it is not virtual in QWidget) declares it
    // invokable; calling QWidget::setFont would bypass it.
    if (widget->metaObject()->indexOfMethod("setFont(QFont)") >= 0
        && QMetaObject::invokeMethod(widget, "setFont", Qt::DirectConnection, Q_ARG(QFont, font)))
        return;
    widget->setFont(font);
}

}  // namespace

void apply_widget_font_family(QWidget* root, const QString& language)
{
    if (!root)
        return;
    const QString family = font_family_for(language);
    // Root is handled apart because findChildren() returns only what lies below it.
    set_family_on(root, family);
    // findChildren lists each child before its own descendants.
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        set_family_on(widget, family);
}

Qt::LayoutDirection apply_language_direction(const QString& language)
{
    set_ui_font_family(font_family_for(language));
    const Qt::LayoutDirection direction = RTL_LANGUAGES().contains(language) ? Qt::RightToLeft : Qt::LeftToRight;
    if (gui_app()) {
        if (QGuiApplication::layoutDirection() != direction)
            QGuiApplication::setLayoutDirection(direction);
        QFont font = QGuiApplication::font();
        font.setFamily(UI_FONT_FAMILY());
        // QApplication::setFont() also passes the font on to widgets, but it needs a widget
        // application; a plain QGuiApplication gets the base version.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setFont(font);
        else
            QGuiApplication::setFont(font);
    }
    return direction;
}

namespace {

enum class Edge { Leading, Trailing };

// Re-aligns its label whenever the label's layout direction changes.
class EdgeKeeper : public QObject {
public:
    // The label is also the keeper's parent, so the keeper is deleted with it and needs no other
    // owner. Calling update() here aligns the label at once, before any event arrives.
    EdgeKeeper(QLabel* label, Edge edge) : QObject(label), m_label(label), m_edge(edge) { update(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::LayoutDirectionChange)
            update();
        // Returning false lets the label handle the direction change itself as well.
        return false;
    }

private:
    void update()
    {
        // Only the horizontal part is recomputed; the vertical bits are carried over.
        const Qt::Alignment vertical = m_label->alignment() & Qt::AlignVertical_Mask;
        const bool rtl = m_label->layoutDirection() == Qt::RightToLeft;
        Qt::Alignment horizontal;
        // Without AlignAbsolute Qt would mirror left and right again in a right-to-left layout,
        // and the AlignRight chosen here would end up on the left.
        if (m_edge == Edge::Leading)
            horizontal = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        else
            // Left to right, the logical trailing alignment already means the right edge for
            // every text of a left-to-right language.
            horizontal = rtl ? Qt::AlignLeft | Qt::AlignAbsolute : Qt::AlignTrailing;
        m_label->setAlignment(vertical | horizontal);
    }

    QLabel* m_label;
    Edge m_edge;
};

void keep_text_on(QLabel* label, Edge edge)
{
    if (!label || label->findChild<EdgeKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    label->installEventFilter(new EdgeKeeper(label, edge));
}

}  // namespace

void keep_text_on_leading_edge(QLabel* label) { keep_text_on(label, Edge::Leading); }

void keep_text_on_trailing_edge(QLabel* label) { keep_text_on(label, Edge::Trailing); }

}  // namespace zaruza
