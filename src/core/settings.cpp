/*
 * Loads and saves the settings as one JSON object, in both directions by laying the known keys
 * over a full copy of the defaults, so unknown keys are dropped and missing ones filled in.
 * Loading also checks the settings that have a fixed list of choices; the remaining keys keep
 * whatever type the file gave them, and saving checks no values.
 */
#include "core/settings.h"

#include "core/paths.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"

namespace zaruza {
namespace {

bool is_one_of(const Json& value, const QStringList& allowed)
{
    return value.is_string() && allowed.contains(QString::fromStdString(value.get<std::string>()));
}

QStringList scale_modes()
{
    QStringList modes;
    for (const auto& [mode, factor] : UI_SCALES())
        modes << mode;
    return modes;
}

}  // namespace

// A missing key and a value of another type both give a null string, because get would throw on a
// type mismatch.
QString Settings::text(const char* key) const
{
    if (!contains(key) || !values[key].is_string())
        return QString();
    return QString::fromStdString(values[key].get<std::string>());
}

bool Settings::flag(const char* key) const { return contains(key) && json_truthy(values[key]); }

const Settings& DEFAULT_SETTINGS()
{
    static const Settings defaults(Json{
        {"theme", "light"},
        {"language", "ita"},
        {"ui_scale", "standard"},
        {"remember_last_page", true},
        {"last_page", "home"},
        {"gaming_profile", "recommended"},
        {"auto_game_scan", true},
    });
    return defaults;
}

const QStringList& SETTINGS_KEYS()
{
    static const QStringList keys{"theme",     "language",       "ui_scale",      "remember_last_page",
                                  "last_page", "gaming_profile", "auto_game_scan"};
    return keys;
}

const QStringList& GAMING_PROFILES()
{
    static const QStringList profiles{"minimal", "recommended", "extreme", "custom"};
    return profiles;
}

Settings load_settings()
{
    Settings record = DEFAULT_SETTINGS();
    // Without a readable file that holds a JSON object, the defaults stand as they are.
    if (const std::optional<Json> parsed = read_json_file(settings_path()); parsed && parsed->is_object()) {
        for (const QString& key : SETTINGS_KEYS()) {
            const std::string k = key.toStdString();
            if (parsed->contains(k))
                record.values[k] = (*parsed)[k];
        }
    }
    struct Rule {
        const char* key;
        QStringList allowed;
    };
    const Rule rules[] = {
        {"theme", ThemeTables::names()},
        {"language", TextTables::codes()},
        {"ui_scale", scale_modes()},
        {"gaming_profile", GAMING_PROFILES()},
    };
    // Each bad value is reset alone: a theme stored as the number 5 becomes "light" while a valid
    // language beside it is kept.
    for (const Rule& rule : rules) {
        if (!is_one_of(record.values[rule.key], rule.allowed))
            record.values[rule.key] = DEFAULT_SETTINGS().values[rule.key];
    }
    return record;
}

WriteResult save_settings(const Settings& values)
{
    // Starting from the defaults also fixes the key order in the file, whatever order the caller's
    // values have.
    Settings record = DEFAULT_SETTINGS();
    for (const QString& key : SETTINGS_KEYS()) {
        const std::string k = key.toStdString();
        if (values.values.is_object() && values.values.contains(k))
            record.values[k] = values.values[k];
    }
    const QByteArray text = to_json_text(record.values);
    return write_file_atomically(settings_path(), text);
}

}  // namespace zaruza
