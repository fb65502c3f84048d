#include "debloat/debloat_page.h"

#include <utility>

namespace zaruza {

DebloatPage::DebloatPage(std::function<void()> open_callback, QWidget* parent)
    : StandInLauncherPage(std::move(open_callback), QStringLiteral("debloat"), QStringLiteral("open_debloat"), parent)
{
}

}  // namespace zaruza
