/*
 * Keeps the built-in colour tables and answers look-ups in two steps: a theme name leads to a
 * table, and a colour key leads to a text in that table. THEMES() owns the tables, and name_of
 * goes the other way, from a table back to its name. It does so by address, so callers must pass
 * on the reference they were given and not a copy.
 */
#include "core/themes.h"

namespace zaruza {

QString ThemeColors::operator[](QStringView key) const
{
    struct Entry {
        const char* name;
        QString ThemeColors::*member;
    };
    // Pointers to members let one static list serve every table. A new colour needs a row here as
    // well as a field, or its key gives an empty string.
    static const Entry entries[] = {
        {"window", &ThemeColors::window},   {"sidebar", &ThemeColors::sidebar},
        {"panel", &ThemeColors::panel},     {"card", &ThemeColors::card},
        {"border", &ThemeColors::border},   {"border_strong", &ThemeColors::border_strong},
        {"text", &ThemeColors::text},       {"muted", &ThemeColors::muted},
        {"primary", &ThemeColors::primary}, {"primary_soft", &ThemeColors::primary_soft},
        {"icon", &ThemeColors::icon},       {"green", &ThemeColors::green},
        {"ring_bg", &ThemeColors::ring_bg}, {"ring", &ThemeColors::ring},
        {"storage", &ThemeColors::storage},
    };
    for (const Entry& e : entries) {
        if (key == QLatin1String(e.name))
            return this->*(e.member);
    }
    return QString();
}

const ThemeTables& THEMES()
{
    // Values go to the fields by position, so a colour added in the middle must take the same
    // place in all three tables.
    static const ThemeTables tables{
        // window sidebar panel card border border_strong text muted primary primary_soft
        // icon green ring_bg ring storage
        ThemeColors{"#F6FAFE", "#EEF6FD", "#F8FBFE", "#F9FCFF", "#D8E6F3", "#C9DBEB", "#10284B", "#49658D", "#5D80B6",
                    "#D9EAFB", "#425A7C", "#00C979", "#D7E4F1", "#4F719F", "#2C8C92"},
        ThemeColors{"#0A1523", "#0C1929", "#111F30", "#122236", "#334D6B", "#46627F", "#F3F7FC", "#B7C6D8", "#5E6F85",
                    "#354A63", "#D5E0EC", "#49F477", "#2E4156", "#B7D7F5", "#4BB0B5"},
        ThemeColors{"#100A28", "#10092A", "#171039", "#1B1242", "#5A2AB0", "#7A3DE2", "#F8F4FF", "#D7C7F5", "#6522D5",
                    "#352066", "#D6CBEC", "#4CFB77", "#3C2A64", "#9A2AF9", "#4CFB77"},
    };
    return tables;
}

const ThemeColors* ThemeTables::find(QStringView name) const
{
    if (name == u"light")
        return &light;
    if (name == u"dark")
        return &dark;
    if (name == u"signature")
        return &signature;
    return nullptr;
}

const ThemeColors& ThemeTables::at(QStringView name) const
{
    const ThemeColors* table = find(name);
    // Names are case-sensitive, so "Dark" is unknown and gives light.
    return table ? *table : light;
}

QString ThemeTables::name_of(const ThemeColors& table) const
{
    // Compares addresses, not colours: a copy of light equals it under operator== but still gets
    // an empty string.
    if (&table == &light)
        return QStringLiteral("light");
    if (&table == &dark)
        return QStringLiteral("dark");
    if (&table == &signature)
        return QStringLiteral("signature");
    return QString();
}

const QStringList& ThemeTables::names()
{
    static const QStringList n{"light", "dark", "signature"};
    return n;
}

}  // namespace zaruza
