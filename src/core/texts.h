#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

namespace zaruza {

// One language's texts: text key -> text. Built once at start and never changed; handed on
// by reference (const TextTable&) so that a consumer may recognise a language by address.
class TextTable {
public:
    // The text of a key; the key itself when the table lacks it (every table holds every
    // key the program uses, so this only shows up as a visible mistake, never a crash).
    QString operator[](const QString& key) const;
    QString value(const QString& key) const { return (*this)[key]; }
    bool contains(const QString& key) const { return m_texts.contains(key); }
    QStringList keys() const { return m_texts.keys(); }
    qsizetype size() const { return m_texts.size(); }
    void insert(const QString& key, const QString& text) { m_texts.insert(key, text); }
    const QHash<QString, QString>& entries() const { return m_texts; }
    bool operator==(const TextTable&) const = default;

private:
    QHash<QString, QString> m_texts;
};

// The seven languages' tables, in the order ita, eng, spa, fra, deu, ara, rus.
class TextTables {
public:
    const TextTable* find(const QString& code) const;
    // The table of a language code, or the English table for a code that is not a language.
    const TextTable& at(const QString& code) const;
    bool contains(const QString& code) const { return find(code) != nullptr; }
    // The language code of one of the tables themselves (by identity); empty otherwise.
    QString code_of(const TextTable& table) const;
    static const QStringList& codes();

    TextTable tables[7];
};

// TEXTS: built on first use from the program's own Italian and English texts, the
// translation file (paths().TRANSLATIONS) and the contact texts. init_texts() builds it
// explicitly at start-up, before the settings are read.
const TextTables& TEXTS();
void init_texts();

// The merge itself, for any translation file (tests use fixtures).
TextTables build_text_tables(const QString& translation_file);

// The program's own tables before any merge.
const TextTable& ITALIAN_TEXTS();
const TextTable& ENGLISH_TEXTS();

struct LanguageOption {
    QString code;
    QString native_name;
    QString flag_file;
};
const QList<LanguageOption>& LANGUAGE_OPTIONS();
const QHash<QString, QString>& LANGUAGE_FLAGS();  // code -> bare flag file name

const QHash<QString, QString>& CONTACT_TEXTS();  // code -> contact_us
const QHash<QString, QHash<QString, QString>>& DIRECT_CONTACT_TEXTS();  // code -> key -> text
// Lays the contact texts of one language over a table (nothing for an unknown code). The
// failure text of the mail link (contact_open_error) is not among them: a translation may
// word it, so it is laid under the translation file by lay_contact_fallback_texts.
void lay_contact_texts(TextTable& table, const QString& code);
void lay_contact_fallback_texts(TextTable& table, const QString& code);

// One entry of the program's own text tables, and the table built from a list of them with
// the language's contact texts laid over it.
struct TextEntry {
    const char16_t* key;
    const char16_t* text;
};
TextTable make_text_table(std::span<const TextEntry> entries, const QString& code);

// Fills "{name}" placeholders by name. A name that `values` does not supply, a stray or
// unmatched brace, and anything that is not a plain "{identifier}" stay as written; values
// for names the text does not hold are ignored. Never fails.
QString fill(const QString& text, const QHash<QString, QString>& values);
// The same, with every value HTML-escaped first, for texts shown as rich text.
QString fill_rich(const QString& text, const QHash<QString, QString>& values);

}  // namespace zaruza
