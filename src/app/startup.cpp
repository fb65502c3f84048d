#include "app/startup.h"

#include "core/fonts.h"
#include "core/ui_scale.h"

#include <QApplication>

namespace zaruza {

void configure_application(const Settings& settings)
{
    load_bundled_fonts();
    apply_language_direction(settings.contains("language") ? settings.text("language") : QStringLiteral("ita"));
    QApplication::setFont(ui_font(9));
    QApplication::setStyle(QStringLiteral("Fusion"));
}

}  // namespace zaruza
