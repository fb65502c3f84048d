#include "app/startup.h"

#include "core/fonts.h"
#include "core/ui_scale.h"
#include "widgets/widget_fonts.h"

#include <QApplication>
#include <QFont>

namespace zaruza {

void configure_application(const Settings& settings)
{
    // Where the Windows UI font is not installed, prefer faces of similar width to the
    // generic fallback, so that texts sized for it still fit their labels and buttons.
    QFont::insertSubstitutions(DEFAULT_FONT_FAMILY,
                               {QStringLiteral("Selawik"), QStringLiteral("Open Sans"), QStringLiteral("Noto Sans"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    load_bundled_fonts();
    apply_language_direction(settings.contains("language") ? settings.text("language") : QStringLiteral("ita"));
    QApplication::setFont(ui_font(9));
    QApplication::setStyle(QStringLiteral("Fusion"));
}

}  // namespace zaruza
