#pragma once

#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace zaruza {

// The Settings page. This version offers the language choice, the three theme buttons, the
// status line and the Save and Reset buttons; Save hands the page's record, with the chosen
// language and theme, to `save_requested`.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(const Settings& preferences, QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);
    void show_status(const QString& message, const QString& kind = QStringLiteral("normal"));
    void load_values(const Settings& values);
    // Selects the item whose data equals value, or item 0 when none does.
    static void _set_combo(QComboBox* combo, const QString& value);

    Settings preferences;
    QPushButton* library_btn = nullptr;
    QComboBox* language_combo = nullptr;
    QHash<QString, QAbstractButton*> theme_buttons;
    QString status_kind = QStringLiteral("normal");
    QLabel* status = nullptr;
    QPushButton* reset_btn = nullptr;
    QPushButton* save_btn = nullptr;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;

signals:
    void save_requested(const zaruza::Settings& values);

private:
    void _color_status();
    Settings _values_from_controls() const;

    QLabel* m_title = nullptr;
    QButtonGroup* m_theme_group = nullptr;
};

}  // namespace zaruza
