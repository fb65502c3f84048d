#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace zaruza {

class ThemedCheckIndicator;

// One line of the debloat window's app list: an 18 x 18 check square and a one-line caption;
// a left press anywhere on the line toggles it.
class DebloatCheckRow : public QFrame {
    Q_OBJECT

public:
    explicit DebloatCheckRow(const QString& text, QWidget* parent = nullptr);

    bool isChecked() const { return _checked; }
    void setChecked(bool value);
    void setThemeColors(const QString& box_color, const QString& check_color, const QString& border_color);

    ThemedCheckIndicator* indicator = nullptr;
    QLabel* label = nullptr;

signals:
    // Once per change of state; _checked already holds the new state.
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _indicator_changed(bool checked);

    bool _checked = false;
};

}  // namespace zaruza
