#pragma once

#include "core/texts.h"
#include "core/themes.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <optional>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zaruza {

// Choosing a donation amount (5, 20 or 50 euros, or a typed amount of at least 2) and opening
// the payment page with it. No control of the program opens this dialog.
class DonationPreviewDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr double MINIMUM_AMOUNT = 2.0;
    static constexpr double DEFAULT_AMOUNT = 5.0;
    static inline const QString NOTE_ERROR_COLOR = QStringLiteral("#F0525F");

    DonationPreviewDialog(const QString& theme, const QString& lang, QWidget* parent = nullptr);

    // The typed text as an amount: ASCII digits with an optional sign, fraction and exponent,
    // "," read as the decimal point, surrounding blanks ignored; none for anything else and
    // for a number that is not finite.
    static std::optional<double> parse_amount(const QString& text);
    // The amount with two decimals (ties to even), trailing zeros and point removed; never
    // a locale's digits or separators.
    static QString amount_text(double amount);

    void _select_amount(int amount);
    void _custom_changed(const QString& value);
    QString _format_amount() const;
    void _refresh_selection();
    void _preview_only();
    void _set_note_kind(const QString& kind);
    void _apply_theme(const QString& theme);

    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    QString lang;
    std::optional<double> selected_amount;
    QFrame* panel = nullptr;
    QLabel* title = nullptr;
    QPushButton* close_btn = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* choose_label = nullptr;
    QButtonGroup* amount_group = nullptr;
    QList<QPair<int, QPushButton*>> amount_buttons;  // 5, 20, 50
    QLabel* custom_label = nullptr;
    QLabel* minimum_label = nullptr;
    QLineEdit* custom_edit = nullptr;
    QLabel* currency = nullptr;
    QLabel* selection = nullptr;
    QPushButton* continue_btn = nullptr;
    QLabel* note = nullptr;
};

}  // namespace zaruza
