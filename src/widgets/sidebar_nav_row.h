#pragma once

#include <QFrame>
#include <QIcon>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QEnterEvent;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace zaruza {

// One entry of the sidebar: icon, gap and text on one line, the whole row clickable. Colours
// come from the style sheet the owner sets on the row (object name "navButton", text label
// "navText", current row by the dynamic property "selected"); while the pointer rests on
// the row its opacity breathes between 1.0 and 0.72.
class SidebarNavRow : public QFrame {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString&)>;

    SidebarNavRow(const QString& key, Callback callback, QWidget* parent = nullptr);

    // Keeps the icon and shows it at 21 x 21, whatever size the icon label has.
    void setIcon(const QIcon& icon);
    // Fixes the icon label to `size` and shows the kept icon at that size.
    void setIconSize(const QSize& size);
    void setText(const QString& text);
    // The text font: the current UI family, its size (scaled only for the Arabic family) and
    // bold for the current row.
    void setSelected(bool selected);

    const QString& key() const { return _key; }
    QLabel* iconLabel() const { return _icon; }
    QLabel* textLabel() const { return _text; }
    QGraphicsOpacityEffect* hoverEffect() const { return _hover_effect; }
    QPropertyAnimation* breathing() const { return _breathing; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void show_icon(const QSize& size);

    const QString _key;
    Callback _callback;
    QGraphicsOpacityEffect* _hover_effect = nullptr;
    QPropertyAnimation* _breathing = nullptr;
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    std::optional<QIcon> _icon_source;
};

}  // namespace zaruza
