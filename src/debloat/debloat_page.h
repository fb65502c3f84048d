#pragma once

#include "widgets/stand_in_launcher_page.h"

namespace zaruza {

// Launcher page of the debloat function: a title and the button that opens its window.
class DebloatPage : public StandInLauncherPage {
    Q_OBJECT

public:
    explicit DebloatPage(std::function<void()> open_callback, QWidget* parent = nullptr);
};

}  // namespace zaruza
