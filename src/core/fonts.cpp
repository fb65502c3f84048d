/*
 * Registers the bundled font file with Qt and maps a language code to a font family name. Only a
 * successful registration is remembered, and the mapping does not depend on it.
 */
#include "core/fonts.h"

#include "core/paths.h"
#include "core/ui_scale.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zaruza {
namespace {

bool g_bundled_fonts_loaded = false;

QGuiApplication* gui_app() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

}  // namespace

const QSet<QString>& RTL_LANGUAGES()
{
    static const QSet<QString> s{QStringLiteral("ara")};
    return s;
}

bool load_bundled_fonts()
{
    if (g_bundled_fonts_loaded)
        return true;
    if (!gui_app())
        return false;
    const QString file = paths().CAIRO_FONT;
    if (!QFileInfo(file).isFile())
        return false;
    // addApplicationFont gives -1 on failure, so an id of 0 already counts as loaded.
    g_bundled_fonts_loaded = QFontDatabase::addApplicationFont(file) >= 0;
    return g_bundled_fonts_loaded;
}

QString font_family_for(const QString& language)
{
    return language == u"ara" ? CAIRO_FONT_FAMILY : DEFAULT_FONT_FAMILY;
}

}  // namespace zaruza
