#pragma once

#include "widgets/launcher_page.h"

#include <functional>

namespace zaruza {

// The main window's "process" page: what the process manager does, and the button that
// opens its window through the callback the main window hands in.
class ProcessManagerPage : public LauncherPage {
    Q_OBJECT

public:
    explicit ProcessManagerPage(std::function<void()> open_callback, QWidget* parent = nullptr);

    void apply(const ThemeColors& c, const TextTable& t) override;
};

}  // namespace zaruza
