#pragma once

#include <QWidget>

namespace zaruza {

class BrandWordmark;
struct ThemeColors;

// The brand block at the top of the sidebar: the 49 x 49 logo in its own colours and,
// beside it, the wordmark in the theme's colour.
class LogoWidget : public QWidget {
    Q_OBJECT
public:
    explicit LogoWidget(QWidget* parent = nullptr);

    // Only the wordmark follows the theme; the logo looks the same on every theme.
    void setTheme(const ThemeColors& colors);

    BrandWordmark* wordmark = nullptr;
};

}  // namespace zaruza
