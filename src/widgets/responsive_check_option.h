#pragma once

#include <QFrame>
#include <QString>

namespace zaruza {

class ClickableLabel;
class ThemedCheckIndicator;

// A check box row: an indicator and a word-wrapping label; a press on the label toggles.
class ResponsiveCheckOption : public QFrame {
    Q_OBJECT

public:
    explicit ResponsiveCheckOption(const QString& text = QString(), QWidget* parent = nullptr);

    void setChecked(bool value);
    bool isChecked() const;
    void setText(const QString& text);
    QString text() const;
    // Sets the font of the label alone. QWidget::setFont is not virtual, so the window-wide
    // family pass finds this one through the meta-object.
    Q_INVOKABLE void setFont(const QFont& font);

    ThemedCheckIndicator* check = nullptr;
    ClickableLabel* label = nullptr;

signals:
    void toggled(bool checked);
};

}  // namespace zaruza
