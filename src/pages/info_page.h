#pragma once

#include "core/texts.h"
#include "core/themes.h"
#include "widgets/themed_page.h"

#include <QWidget>

class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;

namespace zaruza {

class BrandWordmark;

// The Info page: the logo with its glow, the wordmark and tagline, the identity table, the
// about and principles cards, the contact button and the rights line. It holds no data;
// every text and colour comes from apply.
class InfoPage : public QWidget, public ThemedPage {
    Q_OBJECT

public:
    explicit InfoPage(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts) override;

    QFrame* hero = nullptr;
    QLabel* logo = nullptr;
    QGraphicsDropShadowEffect* logo_glow = nullptr;
    BrandWordmark* title = nullptr;
    QLabel* tagline = nullptr;
    QFrame* identity = nullptr;
    QLabel* creator_label = nullptr;
    QLabel* creator_value = nullptr;
    QLabel* version_label = nullptr;
    QLabel* version_value = nullptr;
    QLabel* platform_label = nullptr;
    QLabel* platform_value = nullptr;
    QFrame* about_card = nullptr;
    QLabel* about_title = nullptr;
    QLabel* about_body = nullptr;
    QFrame* principles_card = nullptr;
    QLabel* principles_title = nullptr;
    QLabel* principles_body = nullptr;
    QPushButton* contact_btn = nullptr;
    QLabel* copyright = nullptr;
};

}  // namespace zaruza
