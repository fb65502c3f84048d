#pragma once

#include "widgets/themed_page.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace zaruza {

// The main window's "process" page: what the process manager does, and the button that
// opens its window through the callback the main window hands in.
class ProcessManagerPage : public QFrame, public ThemedPage {
    Q_OBJECT

public:
    explicit ProcessManagerPage(std::function<void()> open_callback, QWidget* parent = nullptr);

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
