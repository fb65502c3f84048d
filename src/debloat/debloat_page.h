#pragma once

#include "core/texts.h"
#include "core/themes.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace zaruza {

// Launcher page of the debloat function: a title and the button that opens its window.
class DebloatPage : public QFrame {
    Q_OBJECT

public:
    explicit DebloatPage(std::function<void()> open_callback, QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);

    QPushButton* open_btn = nullptr;

private:
    std::function<void()> m_open_callback;
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
