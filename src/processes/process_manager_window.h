#pragma once

#include "widgets/stand_in_tool_window.h"

namespace zaruza {

// The process manager's tool window. This version shows its title only. It reads the
// owner's "theme" and "lang" properties, docks beside the owner when shown and, when
// closed, announces it with `closed` and releases itself.
class ProcessManagerWindow : public StandInToolWindow {
    Q_OBJECT

public:
    explicit ProcessManagerWindow(QWidget* owner);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace zaruza
