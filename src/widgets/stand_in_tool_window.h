#pragma once

#include "widgets/themed_page.h"

#include <QMainWindow>

class QLabel;

namespace zaruza {

// Common ground of the tool windows' first versions, which show their title only. It reads
// the owner's "theme" and "lang" properties and docks beside the owner when shown.
class StandInToolWindow : public QMainWindow, public ThemedPage {
    Q_OBJECT

public:
    void apply_theme(const QString& theme, const QString& lang);
    // The same for the tables themselves (an unknown table counts as light or Italian).
    void apply(const ThemeColors& colors, const TextTable& texts) override;
    void _place_right();

    QString theme;
    QString lang;

protected:
    // root_name names the central widget (its style sheet selects it); title_key is the text
    // table entry shown as the title.
    StandInToolWindow(QWidget* owner, const QString& window_title, const QString& root_name,
                      const QString& title_key, int minimum_width);

    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_owner = nullptr;
    QLabel* m_title = nullptr;
    QString m_root_name;
    QString m_title_key;
};

}  // namespace zaruza
