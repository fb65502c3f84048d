// The window's texts and colours.
#include "processes/process_manager_window.h"

#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "widgets/geometry.h"
#include "widgets/style_sheet.h"
#include "widgets/themed_check_indicator.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace zaruza {

namespace {

// QString::number() ignores the locale and always writes a decimal point, which style sheets
// require. Up to six significant digits are kept, without trailing zeros.
QString sheet_pt(double value) { return QString::number(ui_pt(value), 'g', 6); }

QString button_sheet(const QString& background, const QString& color, const QString& border, int radius, int weight,
                     const QString& hover)
{
    // All eight values go into a single arg() call, so a percent sign inside one of them is not
    // taken for another placeholder. The radius is in pixels, the font size in scaled points.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: %4px; "
                          "font-weight: %5; font-size: %6pt; font-family: '%7'; }"
                          "QPushButton:hover { background: %8; }")
        .arg(background, color, border, QString::number(radius), QString::number(weight), sheet_pt(9), UI_FONT_FAMILY(),
             hover);
}

}  // namespace

void ProcessManagerWindow::apply_theme(const QString& theme_name, const QString& lang_code)
{
    // These three members are set before anything else, because the helpers called below read
    // them: _update_status() uses the language, _filter_theme() and _selection_colors() the
    // colours.
    theme = theme_name;
    lang = lang_code;
    colors = &THEMES().at(theme);
    const ThemeColors& c = *colors;
    const TextTable& t = TEXTS().at(lang);
    const bool signature = theme == u"signature";

    title->setText(t[QStringLiteral("process")]);
    notice->setText(t[QStringLiteral("process_notice")]);
    search->setPlaceholderText(t[QStringLiteral("process_search")]);
    refresh_btn->setText(t[QStringLiteral("refresh")]);
    int total = 0;
    for (const CategoryTable& category : _tables) {
        // Any key other than "Protected" and "Gaming" gets the user apps heading.
        const QString heading_key = category.key == u"Protected" ? QStringLiteral("protected")
            : category.key == u"Gaming"                          ? QStringLiteral("gaming_category")
                                                                 : QStringLiteral("user_apps");
        category.heading->setText(t[heading_key]);
        // The tick column has an empty heading. CPU and RAM read the same in every language.
        category.table->setHorizontalHeaderLabels(
            {QString(), t[QStringLiteral("process_column")], QStringLiteral("CPU"), QStringLiteral("RAM")});
        total += category.table->rowCount();
    }
    location_btn->setText(t[QStringLiteral("open_location")]);
    end_btn->setText(t[QStringLiteral("end_selected")]);
    // Writes the status line again in the new language, with the total counted from the rows now
    // in the tables.
    _update_status(total);

    // A window's sheet also applies to its descendants, so the font rule reaches the whole window.
    // The frame and background rules are tied to object names and leave other widgets alone.
    // Sheets set on single widgets below win where they conflict.
    set_style_sheet(this,
                    QStringLiteral("QMainWindow { background: transparent; border: none; }"
                                   "QWidget#processRoot { background: %1; border: none; border-radius: 12px; }"
                                   "QWidget { font-family: '%2'; }"
                                   "QFrame#processColumn { background: %3; border: 1px solid %4; border-radius: 9px; }")
                        .arg(c.window, UI_FONT_FAMILY(), c.card, c.border));
    // Stays a template: each arg() call returns a new string and leaves the %1 here for the next
    // label.
    const QString label = QStringLiteral("QLabel { background: transparent; color: %1; border: none; }");
    set_style_sheet(title, label.arg(c.text));
    set_style_sheet(notice, label.arg(c.muted));
    set_style_sheet(status, label.arg(c.muted));
    for (const CategoryTable& category : _tables)
        set_style_sheet(category.heading, label.arg(c.text));
    set_style_sheet(search,
                    QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                   "border-radius: 7px; padding: 4px 9px; }"
                                   "QLineEdit:focus { border-color: %4; }")
                        .arg(c.panel, c.text, c.border, c.border_strong));
    set_style_sheet(refresh_btn, button_sheet(c.card, c.text, "1px solid " + c.border, 7, 600, c.primary_soft));
    set_style_sheet(location_btn, button_sheet(c.card, c.text, "1px solid " + c.border, 8, 600, c.primary_soft));
    // The only filled button here. On the signature theme it is green with dark text, on the
    // others it has the primary colour with white text.
    set_style_sheet(end_btn,
                    button_sheet(signature ? c.green : c.primary,
                                 signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF"),
                                 QStringLiteral("none"), 8, 700, c.border_strong));
    const QString glyph = signature ? c.green : c.icon;
    // %1 occurs twice, so the glyph keeps its colour under the pointer and only the background
    // changes.
    set_style_sheet(close_btn,
                    QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                   "font-weight: 700; font-size: %2px; font-family: '%3'; }"
                                   "QPushButton:hover { background: %4; color: %1; }")
                        .arg(glyph, QString::number(ui_px(16)), UI_FONT_FAMILY(), c.primary_soft));

    // Only the rows present now; rows added later keep the table's text colour.
    for (const CategoryTable& category : _tables) {
        for (int row = 0; row < category.table->rowCount(); ++row) {
            // Starts at 1 because column 0 holds a cell widget and no item. Names get the text
            // colour, the CPU and RAM figures the muted one.
            for (int column = 1; column <= 3; ++column)
                if (QTableWidgetItem* item = category.table->item(row, column))
                    item->setForeground(QColor(column == 1 ? c.text : c.muted));
        }
    }
    _filter_theme();

    // The fitting waits until control is back in the event loop, after all texts and sheets above
    // are set. The guarded pointer covers a central widget deleted in the meantime, and passing
    // the window as context drops the call if the window itself is gone.
    QPointer<QWidget> root = centralWidget();
    QTimer::singleShot(0, this, [root] {
        if (root)
            fit_button_texts(root);
    });
}

// Styles the tables, their headers and the indicators in the rows. It hides no rows; that is the
// work of _filter_rows().
void ProcessManagerWindow::_filter_theme()
{
    const ThemeColors& c = colors ? *colors : THEMES().at(theme);
    const auto [box, check, border] = _selection_colors();
    const QString family = UI_FONT_FAMILY();
    // The cell padding matches that of the header sections, so headings and values start at the
    // same inset.
    const QString table_sheet =
        QStringLiteral("QTableWidget { background: %1; color: %2; border: none; outline: none; "
                       "gridline-color: transparent; }"
                       "QHeaderView::section { background: transparent; color: %3; border: none; padding: 4px 5px; "
                       "font-weight: 600; font-size: %4pt; font-family: '%5'; }"
                       "QTableWidget::item { border: none; padding: 4px 5px; }"
                       "QTableWidget::item:hover { background: %6; }"
                       "QScrollBar:vertical { width: 7px; background: transparent; }"
                       "QScrollBar::handle:vertical { min-height: 24px; border-radius: 3px; background: %7; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }")
            .arg(c.panel, c.text, c.muted, sheet_pt(8), family, c.primary_soft, c.border_strong);
    // The header's own background too: otherwise it shows the light default palette beside
    // the transparent sections.
    const QString header_sheet =
        QStringLiteral("QHeaderView { background: transparent; border: none; }"
                       "QHeaderView::section { color: %1; background: transparent; border: none; }")
            .arg(c.muted);
    for (const CategoryTable& category : _tables) {
        set_style_sheet(category.table, table_sheet);
        // The header's own sheet wins over the table's where both set a property. The section
        // padding and font still come from the table's sheet.
        set_style_sheet(category.table->horizontalHeader(), header_sheet);
        // Indicators do not take these colours from the sheet, so existing ones are recoloured one
        // by one. Those made later get them in _make_check_widget(), also from
        // _selection_colors().
        for (int row = 0; row < category.table->rowCount(); ++row)
            if (ThemedCheckIndicator* indicator = _indicator_from_row(category.key, row))
                indicator->setThemeColors(box, check, border);
    }
}

// Turns the two tables back into their names, since apply_theme() works by name. A colour table
// without a name falls back to "light", and a text table without a code keeps the current
// language.
void ProcessManagerWindow::apply(const ThemeColors& c, const TextTable& t)
{
    const QString name = THEMES().name_of(c);
    const QString code = TEXTS().code_of(t);
    apply_theme(name.isEmpty() ? QStringLiteral("light") : name, code.isEmpty() ? lang : code);
}

}  // namespace zaruza
