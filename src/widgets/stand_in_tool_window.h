#pragma once

#include <QMainWindow>

class QLabel;

namespace zaruza {

// Common ground of the tool windows' first versions, which show their title only. It reads
// the owner's "theme" and "lang" properties and docks beside the owner when shown.
class StandInToolWindow : public QMainWindow {
    Q_OBJECT

public:
    void apply_theme(const QString& theme, const QString& lang);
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
