#pragma once

#include <QMainWindow>

class QLabel;

namespace zaruza {

// The process manager's tool window. This version shows its title only. It reads the
// owner's "theme" and "lang" properties, docks beside the owner when shown and, when
// closed, announces it with `closed` and releases itself.
class ProcessManagerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ProcessManagerWindow(QWidget* owner);

    void apply_theme(const QString& theme, const QString& lang);
    void _place_right();

    QString theme;
    QString lang;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_owner = nullptr;
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
