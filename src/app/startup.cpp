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
    apply_application_font();
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void apply_application_font()
{
    // Widgets without a font of their own take this one; it is set only when it changes, so
    // that a window whose scale stays is not re-laid out for nothing.
    const QFont font = ui_font(9);
    if (QApplication::font() != font)
        QApplication::setFont(font);
}

}  // namespace zaruza
