#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace zaruza {

// A 16 x 16 check box drawn by two style sheets and a check-mark label; its owner gives it
// the theme's colours.
class ThemedCheckIndicator : public QFrame {
    Q_OBJECT

public:
    explicit ThemedCheckIndicator(QWidget* parent = nullptr);

    bool isChecked() const { return _checked; }
    void setChecked(bool value);
    void click();
    void setThemeColors(const QString& box_color, const QString& check_color, const QString& border_color);

    // The mark is reachable so that containers that resize the indicator can follow.
    QLabel* mark() const { return _mark; }

signals:
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _refresh_style();

    bool _checked = false;
    QString _box_color;
    QString _check_color;
    QString _border_color;
    QLabel* _mark = nullptr;
};

}  // namespace zaruza
