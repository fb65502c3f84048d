#pragma once

#include "widgets/stand_in_launcher_page.h"

namespace zaruza {

// Launcher page of the process manager: a title and the button that opens its window.
class ProcessManagerPage : public StandInLauncherPage {
    Q_OBJECT

public:
    explicit ProcessManagerPage(std::function<void()> open_callback, QWidget* parent = nullptr);
};

}  // namespace zaruza
