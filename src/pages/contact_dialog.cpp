/*
 * Builds a fixed-size modal window without a title bar and wires its three buttons to closing,
 * copying and mailing. The constructor picks the colour and text tables first, creates the widgets
 * from them, and only then applies the style sheet, because styling reaches into labels that must
 * already exist. Copying and mailing report through one status label, which starts empty. The
 * visible label, the clipboard and the mail link take the address from the same function, so they
 * cannot differ.
 */
#include "pages/contact_dialog.h"

#include "core/fonts.h"
#include "core/ui_scale.h"
#include "pages/page_sheets.h"
#include "pages/support_addresses.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "widgets/geometry.h"
#include "widgets/widget_fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace zaruza {

ContactDialog::ContactDialog(const QString& theme, const QString& lang, QWidget* parent) : QDialog(parent)
{
    // These point into the shared tables rather than hold copies: _apply_theme and _set_status
    // recognise a theme by comparing this pointer with the table's own entries.
    colors = &THEMES().at(theme);
    texts = &TEXTS().at(lang);
    const TextTable& t = *texts;
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Lets what lies behind the window show around the panel's rounded corners instead of a solid
    // rectangle.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedSize(ui_px(410), ui_px(300));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(ui_px(10), ui_px(10), ui_px(10), ui_px(10));
    panel = new QFrame;
    panel->setObjectName(QStringLiteral("contactPanel"));
    outer->addWidget(panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(ui_px(20), ui_px(18), ui_px(20), ui_px(18));
    layout->setSpacing(ui_px(12));

    auto* top = new QHBoxLayout;
    title = plain_label(t[QStringLiteral("contact_us")]);
    title->setFont(ui_font(15, QFont::Bold));
    close_btn = new QPushButton(QString(QChar(0x00D7)));
    close_btn->setObjectName(QStringLiteral("contactClose"));
    close_btn->setFixedSize(ui_px(34), ui_px(34));
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(title, 1);
    top->addWidget(close_btn);
    layout->addLayout(top);

    intro = plain_label(t[QStringLiteral("contact_direct_intro")]);
    intro->setWordWrap(true);
    intro->setFont(ui_font(9));
    layout->addWidget(intro);

    address = plain_label(ADDRESS());
    address->setObjectName(QStringLiteral("contactAddress"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setAlignment(Qt::AlignCenter);
    address->setFont(ui_font(9.5, QFont::DemiBold));
    address->setFixedHeight(ui_px(42));
    layout->addWidget(address);

    status = plain_label();
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    status->setFont(ui_font(8));
    status->setMinimumHeight(ui_px(22));
    layout->addWidget(status);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(ui_px(9));
    copy_btn = new QPushButton(t[QStringLiteral("contact_copy")]);
    copy_btn->setObjectName(QStringLiteral("contactCopy"));
    copy_btn->setFixedWidth(ui_px(110));
    copy_btn->setFixedHeight(ui_px(42));
    connect(copy_btn, &QPushButton::clicked, this, [this] { _copy_address(); });
    open_btn = new QPushButton(t[QStringLiteral("contact_open_mail")]);
    open_btn->setObjectName(QStringLiteral("contactOpen"));
    open_btn->setFixedHeight(ui_px(42));
    connect(open_btn, &QPushButton::clicked, this, [this] { _open_mail(); });
    actions->addWidget(copy_btn);
    actions->addWidget(open_btn, 1);
    layout->addLayout(actions);

    _apply_theme();
    apply_widget_font_family(this, lang);
    // Fitted once the dialog is shown and laid out; the dialog may be gone by then.
    QPointer<QFrame> fitted = panel;
    // A zero timer fires only after control is back in the event loop. Passing this as context
    // cancels it when the dialog is destroyed; the QPointer turns null if the panel alone goes.
    QTimer::singleShot(0, this, [fitted] {
        if (fitted)
            fit_button_texts(fitted);
    });
}

const QString& ContactDialog::ADDRESS() { return contact_address(); }

void ContactDialog::_apply_theme()
{
    const ThemeColors& c = *colors;
    const bool signature = colors == &THEMES().signature;
    const QString accent = signature ? c.green : c.primary;
    const QString foreground = signature ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF");
    setStyleSheet(
        QStringLiteral(
            "QDialog { background:transparent; } "
            "QFrame#contactPanel { background:%1; border:1px solid %2; border-radius:12px; } "
            "QLabel { color:%3; background:transparent; border:none; } "
            "QLabel#contactAddress { background:%4; color:%5; border:1px solid %6; border-radius:8px; padding:0 9px; } "
            "QPushButton#contactClose, QPushButton#contactCopy { background:%4; color:%3; border:1px solid %6; "
            "border-radius:8px; } "
            "QPushButton#contactClose:hover, QPushButton#contactCopy:hover { background:%7; border-color:%2; } "
            "QPushButton#contactOpen { background:%5; color:%8; border:none; border-radius:8px; font-weight:700; } "
            "QPushButton#contactOpen:hover { background:%2; }")
            .arg(c.card, c.border_strong, c.text, c.panel, accent, c.border, c.primary_soft, foreground));
    // A widget's own sheet outranks the one inherited from the dialog, so these two turn muted
    // while the title keeps the QLabel rule's text colour. Running this again also resets a
    // coloured status message to muted, leaving its words in place.
    intro->setStyleSheet(plain_label_sheet(c.muted));
    status->setStyleSheet(plain_label_sheet(c.muted));
}

void ContactDialog::_set_status(const QString& text, bool success)
{
    // Failure has two reds, a darker one for the light theme and a paler one for the others. Since
    // success defaults to false, a caller that passes only text gets the failure colour.
    const QString color = success   ? colors->green
        : colors == &THEMES().light ? QStringLiteral("#D1495B")
                                    : QStringLiteral("#FF8B96");
    status->setText(text);
    status->setStyleSheet(plain_label_sheet(color));
}

void ContactDialog::_copy_address()
{
    QApplication::clipboard()->setText(ADDRESS());
    _set_status((*texts)[QStringLiteral("contact_copied")], true);
}

void ContactDialog::_open_mail()
{
    QUrl link(QStringLiteral("mailto:") + ADDRESS());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), (*texts)[QStringLiteral("contact_mail_subject")]);
    query.addQueryItem(QStringLiteral("body"), (*texts)[QStringLiteral("contact_mail_body")]);
    // Attaches subject and body behind a question mark after the address. FullyEncoded below then
    // makes the link plain ASCII, so a space in the subject travels as %20.
    link.setQuery(query);
    const auto platform = platform::current();
    // A null platform or shell counts as a failure: the chain stops before the call and the error
    // text appears. After success the status keeps its earlier text.
    const bool opened =
        platform && platform->shell && platform->shell->openUri(link.toString(QUrl::FullyEncoded).toStdString()).ok();
    if (!opened)
        _set_status((*texts)[QStringLiteral("contact_open_error")], false);
}

}  // namespace zaruza
