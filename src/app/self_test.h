#pragma once

#include <QString>

#include <optional>

namespace zaruza {

class MainWindow;

// Applies every language in table order and selects the gaming, settings and about pages in
// each; returns the error text of the first page that does not come up, or nothing when all
// do. The window is not shown and not closed here.
std::optional<QString> run_self_test(MainWindow& window);

}  // namespace zaruza
