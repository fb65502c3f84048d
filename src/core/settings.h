#pragma once

#include "core/json_file.h"

#include <QString>
#include <QStringList>

namespace zaruza {

// The settings record: an ordered JSON object. After load_settings it holds exactly the
// seven keys of DEFAULT_SETTINGS in their order; the unvalidated keys keep whatever JSON
// value the file held.
class Settings {
public:
    Settings() : values(Json::object()) {}
    explicit Settings(Json object) : values(std::move(object)) {}

    bool contains(const char* key) const { return values.is_object() && values.contains(key); }
    // The value of a key as text; empty when absent or not a string.
    QString text(const char* key) const;
    // The value of a key by truth value (json_truthy); false when absent.
    bool flag(const char* key) const;
    void set(const char* key, Json value) { values[key] = std::move(value); }
    void set(const char* key, const QString& value) { values[key] = value.toStdString(); }

    bool operator==(const Settings& other) const { return values == other.values; }

    Json values;
};

// The seven keys in file order with their defaults.
const Settings& DEFAULT_SETTINGS();
const QStringList& SETTINGS_KEYS();

// Allowed values of the four validated keys.
const QStringList& GAMING_PROFILES();  // minimal, recommended, extreme, custom

// Reads and validates the settings file; never fails (problems give defaults).
Settings load_settings();

// Writes the seven keys (defaults for the ones `values` lacks) through a temporary file of
// its own ("zaruza_settings.tmp.<pid>.<unique>") and one rename.
WriteResult save_settings(const Settings& values);

}  // namespace zaruza
