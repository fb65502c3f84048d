#pragma once

// A throw-away asset folder for widget tests: every icon a plain black square (so a
// recoloured rendering is the requested colour edge to edge), flags in one own colour, a
// wordmark with a 100 x 20 view box. The program folder points at it while it lives.

#include "core/paths.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kit_fixture {

// Each flag one colour of its own, so a face tells which flag it shows.
inline QString flag_color(const QString& code)
{
    static const QStringList codes{"ita", "eng", "spa", "fra", "deu", "ara", "rus"};
    static const QStringList colors{"#CE2B37", "#012169", "#AA151B", "#0055A4", "#FFCC00", "#007A3D", "#7F00FF"};
    const qsizetype i = codes.indexOf(code);
    return i < 0 ? QString() : colors[i];
}
inline const QString LOGO_COLOR = QStringLiteral("#22AA44");

inline bool write(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A rectangle filling a w x h view box, in `fill` or, without one, in the inherited black.
inline QString rect_svg(int w, int h, const QString& fill = QString())
{
    const QString fill_attr = fill.isEmpty() ? QString() : QStringLiteral(" fill=\"%1\"").arg(fill);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\"><rect width=\"%1\" "
                          "height=\"%2\"%3/></svg>")
        .arg(w)
        .arg(h)
        .arg(fill_attr);
}

class Assets {
public:
    // `with_logo` false leaves the logo folder empty, as on a broken installation.
    explicit Assets(bool with_logo = true)
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("assets/icons"));
        root.mkpath(QStringLiteral("assets/logo"));
        const QString icons = dir.path() + QStringLiteral("/assets/icons/");
        for (const char* name :
             {"sun.svg", "moon.svg", "lightning.svg", "minimize.svg", "maximize.svg", "close.svg", "home.svg"})
            write(icons + QLatin1String(name), rect_svg(10, 10));
        for (const char* code : {"ita", "eng", "spa", "fra", "deu", "ara", "rus"})
            write(icons + QStringLiteral("flag_%1.svg").arg(QLatin1String(code)),
                  rect_svg(24, 16, flag_color(QLatin1String(code))));
        if (with_logo) {
            const QString logo = dir.path() + QStringLiteral("/assets/logo/");
            write(logo + QStringLiteral("Logo_VazodEzare.svg"), rect_svg(10, 10, LOGO_COLOR));
            write(logo + QStringLiteral("ZARUZA_Wordmark.svg"), rect_svg(100, 20));
        }
        zaruza::set_base_for_testing(dir.path());
    }

    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

inline QString pixel_name(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).name(QColor::HexRgb).toUpper();
}

inline QString centre_name(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return pixel_name(image, image.width() / 2, image.height() / 2);
}

}  // namespace kit_fixture
