#pragma once

#include "widgets/themed_page.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace zaruza {

// The Debloat entry of the main window's page stack: a header card and a panel card whose
// button opens the debloat window through the callback.
class DebloatPage : public QFrame, public ThemedPage {
    Q_OBJECT

public:
    explicit DebloatPage(std::function<void()> open_callback, QWidget* parent = nullptr);

    // Tells the theme by the table's contents (a copy of an entry counts as that theme).
    void apply(const ThemeColors& c, const TextTable& t) override;

    std::function<void()> open_callback;
    QFrame* header = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QFrame* panel = nullptr;
    QLabel* panel_title = nullptr;
    QLabel* panel_text = nullptr;
    QPushButton* open_btn = nullptr;
};

}  // namespace zaruza
