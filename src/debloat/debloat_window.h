#pragma once

#include "widgets/stand_in_tool_window.h"

namespace zaruza {

// The debloat tool window. This version shows its title only. It reads the owner's "theme"
// and "lang" properties and docks beside the owner when shown; closing it only hides it.
class DebloatWindow : public StandInToolWindow {
    Q_OBJECT

public:
    explicit DebloatWindow(QWidget* owner);
};

}  // namespace zaruza
