/*
 * Derives the asset paths from one base folder and keeps them in a single static record, filled on
 * first use. The icon and settings paths are put together from that record at each call, so they
 * follow a changed base at once.
 */
#include "core/paths.h"

#include "platform/self.h"

#include <QDir>
#include <QFileInfo>

namespace zaruza {
namespace {

Paths derive(const QString& base)
{
    Paths p;
    p.BASE = base;
    p.ASSETS = base + QStringLiteral("/assets");
    p.ICONS = p.ASSETS + QStringLiteral("/icons");
    p.LOGO = p.ASSETS + QStringLiteral("/logo/Logo_VazodEzare.svg");
    p.WORDMARK = p.ASSETS + QStringLiteral("/logo/ZARUZA_Wordmark.svg");
    p.FONTS = p.ASSETS + QStringLiteral("/fonts");
    p.CAIRO_FONT = p.FONTS + QStringLiteral("/Cairo-Variable.ttf");
    p.TRANSLATIONS = p.ASSETS + QStringLiteral("/translations.json");
    return p;
}

Paths& storage()
{
    static Paths p = [] {
        const QString exe = QString::fromStdString(platform::own_executable_path());
        // Without a readable executable path the current folder is the best remaining guess.
        const QString base = exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
        return derive(base);
    }();
    return p;
}

}  // namespace

const Paths& paths() { return storage(); }

// Assigns into the existing record, so references that paths() gave out earlier show the new
// values. A relative base is resolved against the current folder.
void set_base_for_testing(const QString& base) { storage() = derive(QDir(base).absolutePath()); }

QString icon_path(const QString& file_name) { return paths().ICONS + QLatin1Char('/') + file_name; }

QString settings_path() { return paths().BASE + QStringLiteral("/zaruza_settings.json"); }

}  // namespace zaruza
