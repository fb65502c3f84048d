/*
 * Turns a preset or a typed amount into a payment address and hands it to the desktop. Both inputs
 * end in selected_amount, which is empty while there is no usable amount; the summary line and the
 * continue button read it from there. The two inputs exclude each other: choosing a preset clears
 * the typed text, and typing unchecks the presets. The note under the button carries hints, errors
 * and the outcome, with _set_note_kind choosing its colour. Parsing and formatting avoid the
 * locale, and a decimal comma is put in only for display.
 */
#include "pages/donation_preview_dialog.h"

#include "core/ui_scale.h"
#include "pages/page_sheets.h"
#include "pages/support_addresses.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "widgets/geometry.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <string>

namespace zaruza {

namespace {

QLabel* label_with(const QString& text, const QFont& font)
{
    QLabel* label = plain_label(text);
    label->setFont(font);
    return label;
}

}  // namespace

DonationPreviewDialog::DonationPreviewDialog(const QString& theme, const QString& language, QWidget* parent)
    : QDialog(parent)
{
    colors = &THEMES().at(theme);
    texts = &TEXTS().at(language);
    lang = language;
    // Must match the button checked at the end of the constructor, since checking it in code does
    // not run _select_amount.
    selected_amount = DEFAULT_AMOUNT;
    const TextTable& t = *texts;
    auto text = [&t](const char* key) { return t[QString::fromLatin1(key)]; };

    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedSize(ui_px(374), ui_px(388));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(ui_px(10), ui_px(10), ui_px(10), ui_px(10));
    panel = new QFrame;
    panel->setObjectName(QStringLiteral("donationPanel"));
    root->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(ui_px(22), ui_px(18), ui_px(22), ui_px(18));
    layout->setSpacing(ui_px(12));

    auto* header = new QHBoxLayout;
    header->setSpacing(ui_px(8));
    title = label_with(text("support_title"), ui_font(14, QFont::Bold));
    close_btn = new QPushButton(QString(QChar(0x00D7)));
    close_btn->setObjectName(QStringLiteral("donationClose"));
    close_btn->setCursor(Qt::PointingHandCursor);
    close_btn->setFixedSize(ui_px(30), ui_px(30));
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(close_btn);
    layout->addLayout(header);

    subtitle = label_with(text("support_subtitle"), ui_font(9));
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    choose_label = label_with(text("support_choose"), ui_font(9, QFont::DemiBold));
    layout->addWidget(choose_label);

    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(ui_px(8));
    amount_group = new QButtonGroup(this);
    amount_group->setExclusive(true);
    for (const int amount : {5, 20, 50}) {
        auto* button = new QPushButton(QString::number(amount) + QStringLiteral(" \u20AC"));
        button->setObjectName(QStringLiteral("donationAmount"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(ui_px(42));
        amount_group->addButton(button);
        amount_buttons.append({amount, button});
        amounts->addWidget(button);
        // clicked comes from a press of the button, not from setChecked, so unchecking the presets
        // in _custom_changed does not call back into _select_amount.
        connect(button, &QPushButton::clicked, this, [this, amount] { _select_amount(amount); });
    }
    layout->addLayout(amounts);

    auto* custom_header = new QHBoxLayout;
    custom_label = label_with(text("support_other"), ui_font(9, QFont::DemiBold));
    minimum_label = label_with(text("support_minimum"), ui_font(8));
    custom_header->addWidget(custom_label);
    custom_header->addStretch(1);
    custom_header->addWidget(minimum_label);
    layout->addLayout(custom_header);

    auto* custom_row = new QHBoxLayout;
    custom_row->setSpacing(ui_px(8));
    custom_edit = new QLineEdit;
    custom_edit->setObjectName(QStringLiteral("donationCustom"));
    custom_edit->setPlaceholderText(QStringLiteral("2,00"));
    custom_edit->setAlignment(Qt::AlignCenter);
    custom_edit->setFixedHeight(ui_px(39));
    currency = plain_label(QStringLiteral("EUR"));
    currency->setAlignment(Qt::AlignCenter);
    currency->setFixedSize(ui_px(58), ui_px(39));
    custom_row->addWidget(custom_edit);
    custom_row->addWidget(currency);
    layout->addLayout(custom_row);
    connect(custom_edit, &QLineEdit::textChanged, this, [this](const QString& value) { _custom_changed(value); });

    selection = label_with(QString(), ui_font(9, QFont::DemiBold));
    layout->addWidget(selection);
    layout->addStretch(1);
    continue_btn = new QPushButton(text("support_continue"));
    continue_btn->setObjectName(QStringLiteral("donationContinue"));
    continue_btn->setCursor(Qt::PointingHandCursor);
    continue_btn->setFixedHeight(ui_px(43));
    connect(continue_btn, &QPushButton::clicked, this, [this] { _preview_only(); });
    layout->addWidget(continue_btn);
    note = label_with(text("support_preview"), ui_font(8));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);

    amount_buttons.first().second->setChecked(true);
    _refresh_selection();
    // Has to follow the creation of the widgets, since it dereferences them; it also gives the
    // note its first colour.
    _apply_theme(theme);
}

std::optional<double> DonationPreviewDialog::parse_amount(const QString& text)
{
    // The comma becomes a point before matching, so "2,50" gives 2.5. Thousands separators are not
    // understood: "1,000" reads as 1, and "1.000,50" turns into "1.000.50" and is refused.
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    // At least one digit is required beside the point: "5", "5.", ".5" and "5e1" pass, while an
    // empty text and "." do not. Matching first also keeps out "inf" and "nan", which from_chars
    // would accept.
    static const QRegularExpression number(QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    if (!number.match(normalized).hasMatch())
        return std::nullopt;
    // from_chars takes no leading "+" and ignores the locale.
    std::string digits = normalized.toStdString();
    if (!digits.empty() && digits.front() == '+')
        digits.erase(0, 1);
    double value = 0;
    // The whole text must be consumed and the result must fit: "1e999" matches the pattern but is
    // out of range for a double, so it yields none.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    // Zero and negative numbers are returned as they are; the minimum is left to the caller, so
    // "-5" gives -5 here and is turned down in _custom_changed.
    return value;
}

QString DonationPreviewDialog::amount_text(double amount)
{
    // Large enough for any finite double: the biggest has 309 digits before the point, and sign,
    // point and two decimals bring it to 313.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 2);
    if (error != std::errc())
        return QString();
    std::string text(buffer, end);
    // The two decimals guarantee a point, which stops this loop before it reaches the whole part:
    // 20 goes "20.00", "20.", "20", and 2.5 goes "2.50", "2.5".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return QString::fromStdString(text);
}

void DonationPreviewDialog::_select_amount(int amount)
{
    selected_amount = double(amount);
    // textChanged also fires for changes made in code. With signals on, clearing a typed amount
    // would run _custom_changed with an empty text, which unchecks the button just clicked and
    // empties selected_amount.
    custom_edit->blockSignals(true);
    custom_edit->clear();
    custom_edit->blockSignals(false);
    note->setText((*texts)[QStringLiteral("support_preview")]);
    _set_note_kind(QStringLiteral("normal"));
    _refresh_selection();
}

void DonationPreviewDialog::_custom_changed(const QString& value)
{
    // An exclusive group refuses to leave itself without a checked button, so the presets can be
    // unchecked only while exclusivity is off. It is restored at once so that the next click again
    // leaves a single one checked.
    amount_group->setExclusive(false);
    for (const auto& [amount, button] : amount_buttons)
        button->setChecked(false);
    amount_group->setExclusive(true);

    const std::optional<double> parsed = parse_amount(value);
    // The unrounded number is compared, so 1.999 is refused although it would print as 2. A
    // refused amount leaves selected_amount empty, and the continue button then opens nothing.
    selected_amount = parsed && *parsed >= MINIMUM_AMOUNT ? parsed : std::nullopt;
    // An empty field is no error: the note stays normal, the summary shows a dash, and only
    // pressing continue brings up the error.
    const bool invalid = !value.isEmpty() && !selected_amount;
    note->setText((*texts)[invalid ? QStringLiteral("support_invalid") : QStringLiteral("support_preview")]);
    _set_note_kind(invalid ? QStringLiteral("error") : QStringLiteral("normal"));
    _refresh_selection();
}

QString DonationPreviewDialog::_format_amount() const
{
    if (!selected_amount)
        return QString(QChar(0x2014));
    QString shown = amount_text(*selected_amount);
    // Only the shown copy gets the comma, 2.5 becoming "2,5 €" for this language; the payment
    // address takes its amount straight from amount_text and keeps the point.
    if (lang == u"ita")
        shown.replace(QLatin1Char('.'), QLatin1Char(','));
    return shown + QStringLiteral(" \u20AC");
}

void DonationPreviewDialog::_refresh_selection()
{
    selection->setText(
        fill((*texts)[QStringLiteral("support_selected")], {{QStringLiteral("amount"), _format_amount()}}));
}

void DonationPreviewDialog::_preview_only()
{
    // The button stays enabled without an amount, for example after the typed text was deleted, so
    // the check belongs here too.
    if (!selected_amount || *selected_amount < MINIMUM_AMOUNT) {
        note->setText((*texts)[QStringLiteral("support_invalid")]);
        _set_note_kind(QStringLiteral("error"));
        return;
    }
    // Built from the number, never from the typed text, and checked before it leaves.
    const QUrl address(payment_base_url() + amount_text(*selected_amount) + QStringLiteral("EUR"), QUrl::StrictMode);
    const auto platform = platform::current();
    // The conditions run left to right and the first that fails skips openUri, so an invalid or
    // non-https address is not handed over and a null platform is not dereferenced. With 20
    // chosen, the base address is followed by "20EUR".
    const bool opened = address.isValid() && address.scheme() == u"https" && platform && platform->shell
        && platform->shell->openUri(address.toString(QUrl::FullyEncoded).toStdString()).ok();
    note->setText((*texts)[opened ? QStringLiteral("support_preview_done") : QStringLiteral("support_open_error")]);
    _set_note_kind(opened ? QStringLiteral("success") : QStringLiteral("error"));
}

void DonationPreviewDialog::_set_note_kind(const QString& kind)
{
    const QString color = kind == u"success" ? colors->green : kind == u"error" ? NOTE_ERROR_COLOR : colors->muted;
    note->setStyleSheet(plain_label_sheet(color));
}

void DonationPreviewDialog::_apply_theme(const QString& theme)
{
    const ThemeColors& c = *colors;
    // The name decides only the accent pair; the other colours come from colors, so the argument
    // must name the theme the dialog was built with.
    const bool signature = theme == u"signature";
    const QString accent = signature ? c.green : c.primary;
    const QString accent_text = signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF");

    setStyleSheet(QStringLiteral("QDialog { background:transparent; }"));
    panel->setStyleSheet(
        QStringLiteral("QFrame#donationPanel { background:%1; border:1px solid %2; border-radius:14px; }")
            .arg(c.card, c.border_strong));
    for (QLabel* label : {title, choose_label, custom_label, selection})
        label->setStyleSheet(plain_label_sheet(c.text));
    for (QLabel* label : {subtitle, minimum_label})
        label->setStyleSheet(plain_label_sheet(c.muted));
    close_btn->setStyleSheet(
        QStringLiteral("QPushButton#donationClose { background:%1; color:%2; border:1px solid %3; border-radius:8px; "
                       "font:%4; } QPushButton#donationClose:hover { background:%5; border-color:%6; }")
            .arg(c.panel, c.text, c.border, sheet_font(600, 14), c.primary_soft, c.border_strong));
    // The checked rule stands after hover with equal weight, so a selected preset keeps its accent
    // border under the mouse.
    const QString amount_sheet =
        QStringLiteral("QPushButton#donationAmount { background:%1; color:%2; border:1px solid %3; border-radius:8px; "
                       "font:%4; } QPushButton#donationAmount:hover { border-color:%5; } "
                       "QPushButton#donationAmount:checked { background:%6; color:%7; border:2px solid %7; }")
            .arg(c.panel, c.text, c.border, sheet_font(700, 10), c.border_strong, c.primary_soft, accent);
    for (const auto& [amount, button] : amount_buttons)
        button->setStyleSheet(amount_sheet);
    custom_edit->setStyleSheet(
        QStringLiteral("QLineEdit#donationCustom { background:%1; color:%2; border:1px solid %3; border-radius:8px; "
                       "padding:0 10px; font:%4; } QLineEdit#donationCustom:focus { border:2px solid %5; }")
            .arg(c.panel, c.text, c.border, sheet_font(600, 10), accent));
    currency->setStyleSheet(
        QStringLiteral("color:%1; background:%2; border:1px solid %3; border-radius:8px; font-weight:700;")
            .arg(c.text, c.panel, c.border));
    continue_btn->setStyleSheet(
        QStringLiteral(
            "QPushButton#donationContinue { background:%1; color:%2; border:none; border-radius:8px; font:%3; } "
            "QPushButton#donationContinue:hover { background:%4; }")
            .arg(accent, accent_text, sheet_font(700, 9), c.border_strong));
    _set_note_kind(QStringLiteral("normal"));
    QPointer<QFrame> fitted = panel;
    QTimer::singleShot(0, this, [fitted] {
        if (fitted)
            fit_button_texts(fitted);
    });
}

}  // namespace zaruza
