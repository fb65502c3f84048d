#pragma once

#include <QMainWindow>

class QLabel;

namespace zaruza {

// The debloat tool window. This version shows its title only. It reads the owner's "theme"
// and "lang" properties and docks beside the owner when shown; closing it only hides it.
class DebloatWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit DebloatWindow(QWidget* owner);

    void apply_theme(const QString& theme, const QString& lang);
    void _place_right();

    QString theme;
    QString lang;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_owner = nullptr;
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
