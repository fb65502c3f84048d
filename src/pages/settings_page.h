#pragma once

#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "widgets/themed_page.h"
#include "widgets/zaruza_combo_box.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zaruza {

class ResponsiveCheckOption;

// The three theme buttons in the order light, dark, signature, looked up by theme name.
class ThemeButtonMap {
public:
    void insert(const QString& name, QPushButton* button) { m_items.append({name, button}); }
    // nullptr for a name without a button.
    QPushButton* value(const QString& name) const;
    const QList<QPair<QString, QPushButton*>>& items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }

private:
    QList<QPair<QString, QPushButton*>> m_items;
};

// The Settings page: edits its own copy of the settings record and hands the edited record
// to `save_requested`. It writes and applies nothing itself; the main window does both and
// reports back through show_status and load_values.
class SettingsPage : public QWidget, public ThemedPage {
    Q_OBJECT

public:
    explicit SettingsPage(const Settings& preferences, QWidget* parent = nullptr);

    // Selects the first item whose data equals value, or item 0 when none does.
    static void _set_combo(QComboBox* combo, const QString& value);

    void load_values(const Settings& values);
    void reset_values();
    // A copy of `preferences` with the six edited keys taken from the controls.
    Settings values() const;
    void show_status(const QString& message, const QString& kind = QStringLiteral("normal"));
    void _apply_status_color();

    // Stores the tables (by address) and sets every caption and sheet. Without a text table,
    // or with an empty one, the current language stays.
    void apply(const ThemeColors& colors, const TextTable* texts = nullptr);
    void apply(const ThemeColors& colors, const TextTable& texts) override;

    Settings preferences;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    QString status_kind = QStringLiteral("normal");

    QVBoxLayout* content = nullptr;  // the page's layout: the cards' area, then the action row
    QScrollArea* cards_area = nullptr;
    QVBoxLayout* cards = nullptr;  // header, three cards, a stretch
    QFrame* hero = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* status = nullptr;  // the same label as subtitle
    QFrame* interface_card = nullptr;
    QLabel* interface_title = nullptr;
    QLabel* language_label = nullptr;
    ZaruzaComboBox* language_combo = nullptr;
    QLabel* theme_label = nullptr;
    QButtonGroup* theme_group = nullptr;
    ThemeButtonMap theme_buttons;
    QLabel* scale_label = nullptr;
    ZaruzaComboBox* scale_combo = nullptr;
    QFrame* behavior_card = nullptr;
    QLabel* behavior_title = nullptr;
    ResponsiveCheckOption* remember_page = nullptr;
    QLabel* behavior_hint = nullptr;
    QFrame* gaming_card = nullptr;
    QLabel* gaming_title = nullptr;
    QLabel* profile_label = nullptr;
    ZaruzaComboBox* profile_combo = nullptr;
    ResponsiveCheckOption* auto_scan = nullptr;
    QPushButton* library_btn = nullptr;
    QPushButton* reset_btn = nullptr;
    QPushButton* save_btn = nullptr;

signals:
    void save_requested(const zaruza::Settings& values);

private:
    void _build();
    void _save();
};

}  // namespace zaruza
