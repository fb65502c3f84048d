#pragma once

#include <QString>

namespace zaruza {

// The program's folder and the asset paths below it, fixed once at start. BASE is the
// folder of the running executable (symbolic links resolved); nothing here checks that an
// asset exists: the code that loads an asset deals with a missing one.
struct Paths {
    QString BASE;
    QString ASSETS;  // BASE/assets
    QString ICONS;  // ASSETS/icons
    QString LOGO;  // ASSETS/logo/Logo_VazodEzare.svg
    QString WORDMARK;  // ASSETS/logo/ZARUZA_Wordmark.svg
    QString FONTS;  // ASSETS/fonts
    QString CAIRO_FONT;  // FONTS/Cairo-Variable.ttf
    QString TRANSLATIONS;  // ASSETS/translations.json
};

inline const QString APP_VERSION = QStringLiteral("1.0");

// The paths, derived from the executable's folder on first use.
const Paths& paths();

// Tests point the program folder somewhere else; every path is derived again from it.
void set_base_for_testing(const QString& base);

// ICONS joined with a bare file name such as "home.svg".
QString icon_path(const QString& file_name);

// BASE/zaruza_settings.json
QString settings_path();

}  // namespace zaruza
