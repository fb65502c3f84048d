#pragma once

#include <QSet>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace zaruza {

const QSet<QString>& RTL_LANGUAGES();  // {"ara"}
inline const QString CAIRO_FONT_FAMILY = QStringLiteral("Cairo");
inline const QString DEFAULT_FONT_FAMILY = QStringLiteral("Segoe UI");

// Registers paths().CAIRO_FONT once; false before the application exists, when the file is
// missing or when the registration fails (a later call tries again).
bool load_bundled_fonts();

// "Cairo" for "ara", "Segoe UI" for every other code.
QString font_family_for(const QString& language);

// Puts the language's family on root and every widget below it, keeping size and weight.
// A widget class with its own font operation (declared as Q_INVOKABLE void setFont(const
// QFont&), as the check option does) receives the font through that operation.
void apply_widget_font_family(QWidget* root, const QString& language);

// Sets UI_FONT_FAMILY, the application's layout direction and the application font's
// family for the language; returns the direction, also before the application exists.
Qt::LayoutDirection apply_language_direction(const QString& language);

// Keeps a label's text on its leading edge (left, or right in a right-to-left layout) whatever
// the text's own direction: with a plain leading alignment Qt lines up a Latin text such as
// "Boost" on the left even in the Arabic interface. The label follows later direction
// changes too; its vertical alignment is kept.
void keep_text_on_leading_edge(QLabel* label);

}  // namespace zaruza
