/*
 * Builds a lookup table of interface texts for each of seven languages and answers queries by text
 * key, by language code and by table address. The tables are made in layers, each insert replacing
 * an earlier text under the same key: Italian and English come from the program's own lists, while
 * the other five start from English and then take the translation file, and the contact texts go
 * on last. The result is built once, on the first call of init_texts or TEXTS, and the same object
 * serves all later calls. Placeholders stay in the stored texts and are filled per use by fill or
 * fill_rich, which return a new string and leave the table as it was.
 */
#include "core/texts.h"

#include "core/json_file.h"
#include "core/paths.h"

#include <QRegularExpression>

namespace zaruza {

// Used for the two languages whose texts are compiled in. The order of the steps sets the
// priority: an entry that carries a contact key would be replaced by the contact text of the same
// key. An unknown code is no error, since both lay functions then add nothing and the table holds
// just the entries.
TextTable make_text_table(std::span<const TextEntry> entries, const QString& code)
{
    TextTable table;
    // Each pointer is read up to its terminating zero and copied into a QString, so the table does
    // not depend on the entry list afterwards. If a key occurs twice in the list, the later entry
    // wins.
    for (const TextEntry& e : entries)
        table.insert(QString::fromUtf16(e.key), QString::fromUtf16(e.text));
    // The two calls write different keys, contact_open_error here and the remaining contact keys
    // next, so between themselves their order does not matter. They are separate functions because
    // build_text_tables has to put the translation file between them.
    lay_contact_fallback_texts(table, code);
    lay_contact_texts(table, code);
    return table;
}

// Returns a copy, so the caller may keep or change the result without touching the table. An entry
// with an empty text counts as present and gives the empty text, not the key.
QString TextTable::operator[](const QString& key) const
{
    // constFind looks the key up once and, unlike the non-const operator[] of QHash, does not add
    // an empty entry for a key that is missing.
    const auto it = m_texts.constFind(key);
    return it == m_texts.constEnd() ? key : it.value();
}

// The position of a code in this list is also its index in TextTables::tables, and find, code_of
// and build_text_tables all rely on that. Adding or moving a language means changing this list,
// the array size, the loops that count to 7 and the fixed indices 0 and 1 together.
const QStringList& TextTables::codes()
{
    static const QStringList c{"ita", "eng", "spa", "fra", "deu", "ara", "rus"};
    return c;
}

// The match is exact and case-sensitive: "fra" is at position 3 and gives &tables[3], while "FRA"
// or an empty code gives null. The pointer leads into this object, so it is valid only as long as
// the object itself lives and stays in place.
const TextTable* TextTables::find(const QString& code) const
{
    const qsizetype i = codes().indexOf(code);
    return i < 0 ? nullptr : &tables[i];
}

const TextTable& TextTables::at(const QString& code) const
{
    const TextTable* t = find(code);
    // Index 1 is "eng" in codes(), which makes English the answer for an unknown code. A caller
    // that must tell an unknown language from English has to use find or contains instead.
    return t ? *t : tables[1];
}

// Compares addresses, not contents. A copy of a table therefore gives an empty code even when its
// texts are equal, and so do the objects returned by ITALIAN_TEXTS() and ENGLISH_TEXTS(), because
// build_text_tables copies them into the array.
QString TextTables::code_of(const TextTable& table) const
{
    for (int i = 0; i < 7; ++i) {
        if (&table == &tables[i])
            return codes()[i];
    }
    return QString();
}

// The options stand in the same order as codes() and use the same codes. Each language is named in
// its own language, so these names are not looked up in a text table and do not change with the
// language in use.
const QList<LanguageOption>& LANGUAGE_OPTIONS()
{
    static const QList<LanguageOption> options{
        {"ita", QStringLiteral(u"Italiano"), "flag_ita.svg"}, {"eng", QStringLiteral(u"English"), "flag_eng.svg"},
        {"spa", QStringLiteral(u"Español"), "flag_spa.svg"},  {"fra", QStringLiteral(u"Français"), "flag_fra.svg"},
        {"deu", QStringLiteral(u"Deutsch"), "flag_deu.svg"},  {"ara", QStringLiteral(u"العربية"), "flag_ara.svg"},
        {"rus", QStringLiteral(u"Русский"), "flag_rus.svg"},
    };
    return options;
}

const QHash<QString, QString>& LANGUAGE_FLAGS()
{
    // Derived from LANGUAGE_OPTIONS(), so a code and its flag file are paired in one place only.
    // The lambda runs once, when the function is first called, and later calls return the finished
    // hash.
    static const QHash<QString, QString> flags = [] {
        QHash<QString, QString> f;
        for (const LanguageOption& o : LANGUAGE_OPTIONS())
            f.insert(o.code, o.flag_file);
        return f;
    }();
    return flags;
}

// Works on a local object and does not touch the shared one, so it can be called repeatedly with
// different files. Example for contact_open_error in "spa": the English text is copied first, the
// built-in Spanish one replaces it, a string from the file replaces that, and the last loop leaves
// it alone. For contact_copy the last loop puts the program's Spanish text back whatever the file
// holds.
TextTables build_text_tables(const QString& translation_file)
{
    TextTables result;
    // Italian and English are complete at this point, and the loop over the file starts at index
    // 2. Members named "ita" or "eng" in the translation file are therefore not read.
    result.tables[0] = ITALIAN_TEXTS();
    result.tables[1] = ENGLISH_TEXTS();

    // An empty optional is an accepted outcome: the five translated languages then keep the
    // English texts, except for the contact texts, which the program holds in each language.
    const std::optional<Json> file = read_json_file(translation_file);
    const QStringList& codes = TextTables::codes();
    for (int i = 2; i < 7; ++i) {
        // Starting from a full copy of English means that a key the file lacks shows the English
        // text rather than the bare key. A fresh copy is needed per language, since otherwise the
        // texts of one language would leak into the next.
        TextTable table = ENGLISH_TEXTS();
        // Must come before the file is read. Placed after it, this call would overwrite a
        // translated contact_open_error with the built-in one.
        lay_contact_fallback_texts(table, codes[i]);
        const std::string code = codes[i].toStdString();
        // Only string texts inside an object member are taken; a member of any other type
        // counts as absent and leaves the language in English.
        if (file && file->is_object() && file->contains(code) && (*file)[code].is_object()) {
            // The file may hold only part of the keys; each string replaces the English text of
            // its key. An empty string is taken too and blanks that text, and a key the English
            // table does not know is simply added. A value that is not a string is skipped alone,
            // without dropping the rest of the language.
            for (const auto& [key, value] : (*file)[code].items()) {
                if (value.is_string())
                    table.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
            }
        }
        // The local table is not used again after the move, and the next turn of the loop declares
        // a new one.
        result.tables[i] = std::move(table);
    }
    // The program's contact texts win over whatever the translation file gave for them.
    for (int i = 0; i < 7; ++i)
        lay_contact_texts(result.tables[i], codes[i]);
    return result;
}

namespace {
// Null until the first build. The object is not deleted at exit, so references handed out by
// TEXTS() still work while other static objects are being destroyed. Replacing it later would
// break the recognition of a language by address and leave old references pointing at the former
// object.
TextTables* g_texts = nullptr;
}

// Repeated calls do nothing once the tables exist, so a changed translation file takes effect at
// the next start. The test takes no lock; the first call has to be finished before a second thread
// asks for texts.
void init_texts()
{
    // The tables are built completely before the pointer is set. Should the build throw, the
    // pointer stays null and the next call tries again.
    if (!g_texts)
        g_texts = new TextTables(build_text_tables(paths().TRANSLATIONS));
}

// A caller need not have run init_texts itself, but the first call may then read the translation
// file at that moment. The reference stays the same object for the whole run, which code_of
// depends on.
const TextTables& TEXTS()
{
    init_texts();
    return *g_texts;
}

namespace {

// Copies the text piece by piece around the placeholders. For "Space freed: {size}" with size = "2
// GB" the match covers positions 13 to 19: the 13 characters before it are appended, then "2 GB",
// last becomes 19 and the remaining tail is empty. Matching runs over the original text and not
// over the output, so a value that itself contains "{name}" is inserted literally and not filled
// again.
QString fill_impl(const QString& text, const QHash<QString, QString>& values, bool escape)
{
    // Compiled once and shared by all calls. A name starts with an ASCII letter or underscore and
    // goes on with letters, digits or underscores, so "{}", "{1}" and "{a b}" do not match. There
    // is no escape for braces: "{{size}}" matches the inner part and keeps the outer pair.
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString out;
    // Only a starting capacity, equal to the length of the unfilled text; the string grows by
    // itself when the values are longer than their placeholders.
    out.reserve(text.size());
    // End of the part of the text already dealt with. When a name is not supplied it is left
    // unmoved, so that placeholder is copied along with the plain text by the next append or by
    // the tail.
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const auto found = values.constFind(m.captured(1));
        if (found == values.constEnd())
            continue;  // not supplied: the placeholder stays as written
        // The view avoids a temporary string for each piece, and it is valid here because text
        // outlives the loop.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += escape ? found.value().toHtmlEscaped() : found.value();
        last = m.capturedEnd();
    }
    // Appends what follows the last replaced placeholder. With no replacement at all, last is
    // still 0 and the whole text comes back unchanged.
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

// Inserts the values as they are, so the result belongs in plain text. In a rich-text widget a
// value such as "<b>" would be taken as markup.
QString fill(const QString& text, const QHash<QString, QString>& values) { return fill_impl(text, values, false); }

// Only the values are escaped, while the tags of the text itself, such as the <br> in
// folders_scanned, keep working. A value "A & B" becomes "A &amp; B", and a <br> inside a value
// would be displayed as characters instead of breaking the line.
QString fill_rich(const QString& text, const QHash<QString, QString>& values) { return fill_impl(text, values, true); }

}  // namespace zaruza
