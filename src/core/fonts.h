#pragma once

#include <QSet>
#include <QString>
#include <Qt>

namespace zaruza {

const QSet<QString>& RTL_LANGUAGES();  // {"ara"}
inline const QString CAIRO_FONT_FAMILY = QStringLiteral("Cairo");
inline const QString DEFAULT_FONT_FAMILY = QStringLiteral("Segoe UI");

// Registers paths().CAIRO_FONT once; false before the application exists, when the file is
// missing or when the registration fails (a later call tries again).
bool load_bundled_fonts();

// "Cairo" for "ara", "Segoe UI" for every other code.
QString font_family_for(const QString& language);

}  // namespace zaruza
