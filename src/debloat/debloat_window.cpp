#include "debloat/debloat_window.h"

namespace zaruza {

DebloatWindow::DebloatWindow(QWidget* owner)
    : StandInToolWindow(owner, QStringLiteral("ZARUZA — DEBLOAT"), QStringLiteral("debloatRoot"),
                        QStringLiteral("debloat"), 760)
{
}

}  // namespace zaruza
