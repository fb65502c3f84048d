/*
 * Stacks a title and a button, and leaves captions and colours to apply(). A click runs the
 * callback taken at construction. Because apply() only rewrites the widgets the constructor made,
 * it can run again for each change of theme or language.
 */
#include "widgets/stand_in_launcher_page.h"

#include "widgets/page_title.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zaruza {

StandInLauncherPage::StandInLauncherPage(std::function<void()> open_callback, const QString& title_key,
                                         const QString& button_key, QWidget* parent)
    : QFrame(parent), m_open_callback(std::move(open_callback)), m_title_key(title_key), m_button_key(button_key)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = make_page_title(this);
    open_btn = new QPushButton(this);
    open_btn->setCursor(Qt::PointingHandCursor);
    open_btn->setFixedHeight(40);
    layout->addWidget(m_title);
    layout->addWidget(open_btn);
    // The stretch takes the spare height, so the title and the button stay together at the top.
    layout->addStretch(1);
    connect(open_btn, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws std::bad_function_call, so a page without a
        // callback ignores the click.
        if (m_open_callback)
            m_open_callback();
    });
}

void StandInLauncherPage::apply(const ThemeColors& c, const TextTable& t)
{
    setStyleSheet(QStringLiteral("QFrame { background:transparent; border:none; }"));
    set_page_title(m_title, t[m_title_key], c);
    open_btn->setText(t[m_button_key]);
    open_btn->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:#FFFFFF; border:none; border-radius:8px; }")
                                .arg(c.primary));
}

}  // namespace zaruza
