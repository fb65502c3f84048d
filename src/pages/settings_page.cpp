#include "pages/settings_page.h"

#include "widgets/page_title.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zaruza {

SettingsPage::SettingsPage(const Settings& prefs, QWidget* parent) : QWidget(parent), preferences(prefs)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = make_page_title(this);
    status = make_status_line(this);

    language_combo = new QComboBox(this);
    for (const LanguageOption& option : LANGUAGE_OPTIONS())
        language_combo->addItem(option.native_name, option.code);

    auto* theme_row = new QHBoxLayout;
    m_theme_group = new QButtonGroup(this);
    m_theme_group->setExclusive(true);
    for (const QString& name : ThemeTables::names()) {
        auto* button = new QPushButton(name, this);
        button->setCheckable(true);
        m_theme_group->addButton(button);
        theme_buttons.insert(name, button);
        theme_row->addWidget(button);
    }

    library_btn = new QPushButton(this);
    reset_btn = new QPushButton(this);
    save_btn = new QPushButton(this);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(reset_btn);
    actions->addWidget(save_btn);

    layout->addWidget(m_title);
    layout->addWidget(status);
    layout->addWidget(language_combo);
    layout->addLayout(theme_row);
    layout->addWidget(library_btn);
    layout->addStretch(1);
    layout->addLayout(actions);

    connect(reset_btn, &QPushButton::clicked, this, [this] { load_values(DEFAULT_SETTINGS()); });
    connect(save_btn, &QPushButton::clicked, this, [this] {
        show_status(texts ? (*texts)[QStringLiteral("saving")] : QString(), QStringLiteral("info"));
        emit save_requested(_values_from_controls());
    });
    load_values(preferences);
}

void SettingsPage::_set_combo(QComboBox* combo, const QString& value)
{
    if (!combo)
        return;
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void SettingsPage::load_values(const Settings& values)
{
    preferences = values;
    _set_combo(language_combo, values.text("language"));
    if (QAbstractButton* button = theme_buttons.value(values.text("theme")))
        button->setChecked(true);
}

Settings SettingsPage::_values_from_controls() const
{
    Settings values = preferences;
    values.set("language", language_combo->currentData().toString());
    for (auto it = theme_buttons.cbegin(); it != theme_buttons.cend(); ++it) {
        if (it.value()->isChecked())
            values.set("theme", it.key());
    }
    return values;
}

void SettingsPage::apply(const ThemeColors& c, const TextTable& t)
{
    colors = &c;
    texts = &t;
    set_page_title(m_title, t[QStringLiteral("settings")], c);
    library_btn->setText(t[QStringLiteral("gaming")]);
    reset_btn->setText(t[QStringLiteral("reset")]);
    save_btn->setText(t[QStringLiteral("save_changes")]);
    if (status_kind == u"normal")
        status->setText(t[QStringLiteral("settings_subtitle")]);
    _color_status();
}

void SettingsPage::show_status(const QString& message, const QString& kind)
{
    status_kind = kind;
    status->setText(message);
    _color_status();
}

void SettingsPage::_color_status()
{
    if (!colors)
        return;
    const ThemeColors& c = *colors;
    QString color = c.muted;
    if (status_kind == u"success")
        color = c.green;
    else if (status_kind == u"error")
        color = (&c == &THEMES().light) ? QStringLiteral("#D1495B") : QStringLiteral("#FF8B96");
    else if (status_kind == u"info")
        color = c.primary;
    status->setStyleSheet(text_color_sheet(color));
}

}  // namespace zaruza
