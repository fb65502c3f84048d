#pragma once

#include <QMainWindow>

// Placeholder until the real main window lands.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
