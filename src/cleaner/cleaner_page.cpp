#include "cleaner/cleaner_page.h"

#include "widgets/page_title.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zaruza {

CleanerPage::CleanerPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = make_page_title(this);
    status = make_status_line(this);
    layout->addWidget(m_title);
    layout->addWidget(status);
    layout->addStretch(1);
}

void CleanerPage::apply(const ThemeColors& c, const TextTable& t)
{
    colors = &c;
    texts = &t;
    set_page_title(m_title, t[QStringLiteral("cleaner")], c);
    status->setStyleSheet(text_color_sheet(c.muted));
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
