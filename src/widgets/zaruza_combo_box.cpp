#include "widgets/zaruza_combo_box.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace zaruza {

ZaruzaComboBox::ZaruzaComboBox(QWidget* parent) : QComboBox(parent)
{
    setMaxVisibleItems(20);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ZaruzaComboBox::showPopup()
{
    QAbstractItemView* list = view();
    // Every opening starts from the base popup's own placement, without a scroll bar; the
    // trim turns one on again only for a list it had to cap.
    if (list)
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (QWidget* container = list ? list->window() : nullptr) {
        if (QLayout* layout = container->layout())
            layout->setEnabled(true);
    }
    QComboBox::showPopup();
    _remove_popup_bands();
    QTimer::singleShot(0, this, [this] { _remove_popup_bands(); });
}

void ZaruzaComboBox::_remove_popup_bands()
{
    QAbstractItemView* list = view();
    QWidget* container = list ? list->window() : nullptr;
    if (!container || container == window() || !container->isVisible() || count() <= 0)
        return;

    int clean_height = 2 * list->frameWidth();
    for (int row = 0; row < count(); ++row)
        clean_height += std::max(1, list->sizeHintForRow(row));

    // The rows must stay reachable: a list taller than its screen's free area is cut to that
    // area and scrolls, and a list that fits is moved up when it would run past the bottom.
    // Positions are the window's outer frame, which is what move() places.
    // Some platforms give even a popup a frame; its window handle knows.
    const QRect outer_rect =
        container->windowHandle() ? container->windowHandle()->frameGeometry() : container->frameGeometry();
    QPoint top_left = outer_rect.topLeft();
    bool capped = false;
    QScreen* screen = container->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const int decoration = std::max(0, outer_rect.height() - container->height());
        const int outer = clean_height + decoration;
        if (room.height() > decoration && outer > room.height()) {
            clean_height = room.height() - decoration;
            top_left.setY(room.top());
            capped = true;
        } else if (top_left.y() + outer > room.bottom() + 1) {
            top_left.setY(std::max(room.top(), room.bottom() + 1 - outer));
        } else if (top_left.y() < room.top()) {
            top_left.setY(room.top());
        }
    }

    if (QLayout* layout = container->layout())
        layout->setEnabled(false);
    if (top_left != outer_rect.topLeft())
        container->move(top_left);
    container->resize(container->width(), clean_height);
    list->setGeometry(0, 0, container->width(), clean_height);
    list->raise();
    if (capped) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
}

}  // namespace zaruza
