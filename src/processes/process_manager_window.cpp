#include "processes/process_manager_window.h"

#include <QCloseEvent>

namespace zaruza {

ProcessManagerWindow::ProcessManagerWindow(QWidget* owner)
    : StandInToolWindow(owner, QStringLiteral("ZARUZA — PROCESS MANAGER"), QStringLiteral("processRoot"),
                        QStringLiteral("process"), 920)
{
}

void ProcessManagerWindow::closeEvent(QCloseEvent* event)
{
    emit closed();
    event->accept();
    hide();
    deleteLater();
}

}  // namespace zaruza
