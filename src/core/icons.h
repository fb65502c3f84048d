#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zaruza {

// SVG assets recoloured to a theme colour, each behind its own LRU cache. A null colour (or
// an empty one) recolours nothing. A file that is missing, unreadable or not UTF-8 gives a
// null result, one warning on stderr naming the file, and nothing cached.
QByteArray svg_bytes(const QString& path, const QString& color = QString());
QPixmap svg_pixmap(const QString& path, int size, const QString& color = QString());
QIcon svg_icon(const QString& path, const QString& color);
// The language button's 50 x 30 face (flag and chevron) and the 28 x 20 menu icon.
QPixmap language_pixmap(const QString& path);
QIcon language_action_icon(const QString& path);

// The recolouring itself, on SVG text.
QString recolor_svg(const QString& svg_text, const QString& color);

}  // namespace zaruza
