#pragma once

#include "core/themes.h"

#include <QString>
#include <QWidget>

namespace zaruza {

// A ring gauge for one whole percentage: track, value arc clockwise from the top, caption
// and "N%" inside the ring.
class CircularMetric : public QWidget {
    Q_OBJECT

public:
    explicit CircularMetric(const QString& label, int value, QWidget* parent = nullptr);

    // Changes the table and always repaints, also for the table already held.
    void setTheme(const ThemeColors& colors);
    // Keeps the value within 0..100 and repaints only when it changes.
    void setValue(int value);

    QString label;  // metric key; "Storage" takes the storage arc colour
    QString display_label;  // caption painted inside the ring; the owner may rewrite it
    int value = 0;
    const ThemeColors* colors = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zaruza
