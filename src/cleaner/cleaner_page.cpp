#include "cleaner/cleaner_page.h"

#include "core/ui_scale.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zaruza {

CleanerPage::CleanerPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui_font(14, QFont::Bold));
    status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(status);
    layout->addStretch(1);
}

void CleanerPage::apply(const ThemeColors& c, const TextTable& t)
{
    colors = &c;
    texts = &t;
    m_title->setText(t[QStringLiteral("cleaner")]);
    m_title->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.text));
    status->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.muted));
}

void CleanerPage::start(bool clean)
{
    if (worker_thread)
        return;
    start_calls.append(clean);
    const QString message = QStringLiteral("The cleaner is not available in this build.");
    status->setText(message);
    QTimer::singleShot(0, this, [this, message] { emit scan_failed(message); });
}

}  // namespace zaruza
