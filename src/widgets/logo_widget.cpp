#include "widgets/logo_widget.h"

#include "core/icons.h"
#include "core/paths.h"
#include "widgets/brand_wordmark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace zaruza {

namespace {
constexpr int kLogoSide = 49;

// Rendered once, at exactly 49 x 49 pixels. A logo file that cannot be read leaves the
// square empty rather than keeping the window from being built.
QPixmap logo_pixmap()
{
    QPixmap pixmap(kLogoSide, kLogoSide);
    pixmap.fill(Qt::transparent);
    const QByteArray bytes = svg_bytes(paths().LOGO);
    if (bytes.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    QSvgRenderer renderer(bytes);
    renderer.render(&painter, QRectF(0, 0, kLogoSide, kLogoSide));
    painter.end();
    return pixmap;
}
}  // namespace

LogoWidget::LogoWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    auto* logo = new QLabel;
    logo->setFixedSize(kLogoSide, kLogoSide);
    logo->setPixmap(logo_pixmap());
    layout->addWidget(logo);

    wordmark = new BrandWordmark(false);
    wordmark->setObjectName(QStringLiteral("brandWordmark"));
    layout->addWidget(wordmark, 1, Qt::AlignVCenter);

    setFixedHeight(54);
}

void LogoWidget::setTheme(const ThemeColors& colors) { wordmark->setTheme(colors); }

}  // namespace zaruza
