#pragma once

#include <QLabel>
#include <QString>

namespace zaruza {

// One SVG icon recoloured to a single colour, shown at a fixed square size.
class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(const QString& path, int size = 24, const QString& color = QStringLiteral("#000000"),
              QWidget* parent = nullptr);

    // The same icon at the same size in another colour. When the icon cannot be rendered the
    // label keeps the picture it showed before.
    void setColor(const QString& color);

    QString path;
    int icon_size;
};

}  // namespace zaruza
