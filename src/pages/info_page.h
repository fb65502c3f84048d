#pragma once

#include "core/texts.h"
#include "core/themes.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace zaruza {

// The Info page. This version shows its title, the contact button and the rights line at its
// foot.
class InfoPage : public QWidget {
    Q_OBJECT

public:
    explicit InfoPage(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);

    QPushButton* contact_btn = nullptr;
    QLabel* rights = nullptr;

private:
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
