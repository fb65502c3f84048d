#include "app/main_window.h"

#include "core/paths.h"

#include <QLabel>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ZARUZA ") + zaruza::APP_VERSION);
    setCentralWidget(new QLabel(QStringLiteral("ZARUZA"), this));
    resize(1080, 700);
}
