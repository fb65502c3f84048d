#pragma once

#include <QRadioButton>
#include <QString>

namespace zaruza {

// A radio button that paints its own circle, dot and text, mirrored right to left.
class ThemedRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit ThemedRadioButton(const QString& text = QString(), QWidget* parent = nullptr);

    void setThemeColors(const QString& circle_color, const QString& dot_color, const QString& border_color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _circle_color;
    QString _dot_color;
    QString _border_color;
};

}  // namespace zaruza
