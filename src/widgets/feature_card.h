#pragma once

#include "core/texts.h"
#include "core/themes.h"

#include <QFont>
#include <QFrame>
#include <QString>

class QLabel;

namespace zaruza {

class ArrowButton;
class IconLabel;

// A clickable card with icon, title, description and an arrow button; a click, the arrow,
// Return, Enter or Space emit clicked(key).
class FeatureCard : public QFrame {
    Q_OBJECT

public:
    FeatureCard(const QString& key, const QString& icon_name, QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);

    QString key;
    QString icon_name;
    QLabel* title = nullptr;
    QLabel* desc = nullptr;
    ArrowButton* arrow = nullptr;
    IconLabel* icon = nullptr;

signals:
    void clicked(const QString& key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _set_pressed(bool pressed);
    // Lays the description out for the width it has: a hard line break stays only after a
    // line that fits; a word wider than the room, or more lines than the room holds, sets
    // the description smaller.
    void fit_description();

    QString m_desc_text;
    QFont m_desc_font;

    bool _pressed = false;
};

}  // namespace zaruza
