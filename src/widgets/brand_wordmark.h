#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace zaruza {

struct ThemeColors;

// The product's wordmark, scaled to fit the widget with its proportions kept and centred.
// Violet on the light theme, white on the others; always laid out left to right.
class BrandWordmark : public QWidget {
    Q_OBJECT
public:
    static inline const QString LIGHT_FILL = QStringLiteral("#6522D5");
    static inline const QString OTHER_FILL = QStringLiteral("#FFFFFF");

    explicit BrandWordmark(bool large = false, QWidget* parent = nullptr);

    QString text() const { return _text; }
    // The wordmark always reads "ZARUZA"; the call only repaints.
    void setText(const QString& text);
    // `colors` must be one of the THEMES tables itself: the light theme is told by identity.
    void setTheme(const ThemeColors& colors);
    const ThemeColors& colors() const { return *_colors; }

    // The colour the wordmark is painted in for the current table.
    QString fill_color() const;

    // Where a drawing with `view_box` goes in a widget of `widget_size`: fitted into the
    // widget less a 2-pixel margin, proportions kept, centred, nothing rounded. Empty when
    // the view box has no area, so nothing is drawn.
    static std::optional<QRectF> target_rect(const QRectF& view_box, const QSize& widget_size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    const ThemeColors* _colors;
};

}  // namespace zaruza
