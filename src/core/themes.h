#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace zaruza {

// One theme's colour table: every colour a "#RRGGBB" text.
struct ThemeColors {
    QString window, sidebar, panel, card, border, border_strong, text, muted, primary, primary_soft, icon, green,
        ring_bg, ring, storage;

    // Look-up by key name ("primary_soft"); an empty string for an unknown key.
    QString operator[](QStringView key) const;
    bool operator==(const ThemeColors&) const = default;
};

// THEMES: the three tables, built once and never changed. They are handed on by reference
// (const ThemeColors&), never copied, so that a consumer may recognise a table by address.
struct ThemeTables {
    ThemeColors light, dark, signature;

    // nullptr for a name that is not a theme.
    const ThemeColors* find(QStringView name) const;
    // The table of a theme name, or the light table for an unknown name.
    const ThemeColors& at(QStringView name) const;
    // "light", "dark" or "signature" for one of the three tables themselves (by identity),
    // an empty string for any other table.
    QString name_of(const ThemeColors& table) const;
    static const QStringList& names();  // light, dark, signature
};

const ThemeTables& THEMES();

inline constexpr const char* SIGNATURE_GREEN = "#4CFB77";

// The table is the signature table, told by its green.
inline bool is_signature_green(const ThemeColors& c) { return c.green == QLatin1String(SIGNATURE_GREEN); }

}  // namespace zaruza
