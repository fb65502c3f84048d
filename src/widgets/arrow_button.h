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
};

}  // namespace zaruza
