#pragma once

#include "core/texts.h"
#include "core/themes.h"
#include "widgets/themed_page.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace zaruza {

// Common ground of the launcher pages' first versions: a title and the button that opens the
// function's window.
class StandInLauncherPage : public QFrame, public ThemedPage {
    Q_OBJECT

public:
    void apply(const ThemeColors& colors, const TextTable& texts) override;

    QPushButton* open_btn = nullptr;

protected:
    // title_key and button_key are the text table entries of the title and the button.
    StandInLauncherPage(std::function<void()> open_callback, const QString& title_key, const QString& button_key,
                        QWidget* parent);

private:
    std::function<void()> m_open_callback;
    QLabel* m_title = nullptr;
    QString m_title_key;
    QString m_button_key;
};

}  // namespace zaruza
