#pragma once

#include "widgets/launcher_page.h"

#include <functional>

namespace zaruza {

// The Debloat entry of the main window's page stack: a header card and a panel card whose
// button opens the debloat window through the callback.
class DebloatPage : public LauncherPage {
    Q_OBJECT

public:
    explicit DebloatPage(std::function<void()> open_callback, QWidget* parent = nullptr);

    // Tells the theme by the table's contents (a copy of an entry counts as that theme).
    void apply(const ThemeColors& c, const TextTable& t) override;
};

}  // namespace zaruza
