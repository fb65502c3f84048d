#include "processes/process_manager_page.h"

#include <utility>

namespace zaruza {

ProcessManagerPage::ProcessManagerPage(std::function<void()> open_callback, QWidget* parent)
    : StandInLauncherPage(std::move(open_callback), QStringLiteral("process"), QStringLiteral("open_process"), parent)
{
}

}  // namespace zaruza
