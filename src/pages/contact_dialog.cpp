#include "pages/contact_dialog.h"

#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "pages/support_addresses.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zaruza {

ContactDialog::ContactDialog(const QString& theme, const QString& lang, QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedSize(ui_px(410), ui_px(300));
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("contactFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#contactFrame { background:%1; border:1px solid %2; border-radius:12px; }")
                             .arg(c.card, c.border));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    auto* title = new QLabel(t[QStringLiteral("contact_us")], frame);
    title->setTextFormat(Qt::PlainText);
    title->setFont(ui_font(12, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color:%1; background:transparent; border:none;").arg(c.text));
    auto* address = new QLabel(ADDRESS(), frame);
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setStyleSheet(QStringLiteral("color:%1; background:transparent; border:none;").arg(c.muted));
    auto* close = new QPushButton(QStringLiteral("OK"), frame);
    layout->addWidget(title);
    layout->addWidget(address);
    layout->addStretch(1);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

const QString& ContactDialog::ADDRESS() { return contact_address(); }

}  // namespace zaruza
