#pragma once

#include "core/themes.h"

#include <QToolButton>

namespace zaruza {

// The feature card's round, icon-only arrow button.
class ArrowButton : public QToolButton {
    Q_OBJECT

public:
    explicit ArrowButton(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sheet's 14 px radius, lowered to half the button's side once the window's
    // geometry pass makes the button smaller than 28 px: a radius above half the side
    // makes Qt drop the rounding altogether and draw a square.
    int corner_radius() const;
    void update_sheet();

    QString m_background;
    QString m_hover;
    int m_sheet_radius = 0;
};

}  // namespace zaruza
