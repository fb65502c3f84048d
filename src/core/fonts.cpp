#include "core/fonts.h"

#include "core/ui_scale.h"

#include <QApplication>

namespace zaruza {

const QSet<QString>& RTL_LANGUAGES()
{
    static const QSet<QString> s{QStringLiteral("ara")};
    return s;
}

bool load_bundled_fonts() { return false; }  // TODO(fonts)

QString font_family_for(const QString& language) { return language == u"ara" ? CAIRO_FONT_FAMILY : DEFAULT_FONT_FAMILY; }

void apply_widget_font_family(QWidget*, const QString&) {}  // TODO(fonts)

Qt::LayoutDirection apply_language_direction(const QString& language)
{
    set_ui_font_family(font_family_for(language));
    return RTL_LANGUAGES().contains(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace zaruza
