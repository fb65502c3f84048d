// Text tables: every key in every language, the merge with the translation file, the
// placeholder filler and the shipped translation file.
#include "core/json_file.h"
#include "core/paths.h"
#include "core/texts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace zaruza;

namespace {

// The keys every language must hold.
const QStringList& REQUIRED_KEYS()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // whole run.
    static const QStringList keys{
        // navigation and page titles
        "home",
        "cleaner",
        "boost",
        "debloat",
        "process",
        "process_nav",
        "gaming",
        "settings",
        "about",
        // sidebar
        "support_zaruza",
        // info page
        "info_title",
        "info_tagline",
        "info_creator_label",
        "info_creator",
        "info_version_label",
        "info_platform_label",
        "info_platform",
        "info_about_title",
        "info_about_body",
        "info_principles_title",
        "info_principles_body",
        "info_copyright",
        // home
        "welcome",
        "running",
        "quick",
        "cleaner_desc",
        "boost_desc",
        "debloat_desc",
        "gaming_desc",
        "overview",
        "health",
        "good",
        "storage",
        // system health
        "health_checking",
        "health_attention",
        "health_critical",
        "health_no_issues",
        "health_last_check",
        "health_schedule",
        "health_reason_disk_critical",
        "health_reason_disk_warning",
        "health_reason_disk_unhealthy",
        "health_reason_disk_warning_smart",
        "health_reason_antivirus_missing",
        "health_reason_antivirus_off",
        "health_reason_firewall_off",
        "health_reason_reboot",
        "health_reason_shutdowns",
        "health_reason_hardware",
        "health_reason_memory_critical",
        "health_reason_memory_high",
        "health_reason_cpu_high",
        // cleaner
        "cleaner_subtitle",
        "operations",
        "cache_browser",
        "temp_files",
        "background_apps",
        "app_close_level",
        "soft",
        "cleaner_recommended",
        "extreme",
        "soft_desc",
        "recommended_desc",
        "extreme_desc",
        "analysis_path",
        "cleaning_path",
        "analysis_result",
        "analyze",
        "wipe",
        "scan_in_progress",
        "cleaning_in_progress",
        "recoverable_space",
        "apps_to_close",
        "optimization_completed",
        "scan_completed",
        "space_freed",
        "apps_closed",
        "space_recoverable",
        "apps_found",
        "files_deleted",
        "folders_scanned",
        "none_found",
        "operation_error",
        // boost
        "boost_subtitle",
        "boost_options",
        "memory",
        "cpu_performance",
        "gpu_performance",
        "network",
        "boost_hint",
        "boost_prompt",
        "get_boosted",
        "boost_select_one",
        "gpu_instruction",
        // process manager
        "process_subtitle",
        "active_processes",
        "process_panel",
        "open_process",
        "process_notice",
        "process_search",
        "refresh",
        "protected",
        "gaming_category",
        "user_apps",
        "process_column",
        "active_selected",
        "open_location",
        "end_selected",
        "select_process",
        "close_processes",
        "cancel",
        "end_process",
        "processes_closed",
        "other_count",
        "select_one_process",
        "location_opened",
        "location_error",
        "process_read_error",
        // debloat
        "debloat_subtitle",
        "windows_bloatware",
        "debloat_panel",
        "open_debloat",
        "debloat_notice",
        "selected_apps",
        "strip_it",
        "select_app",
        "confirm_debloat",
        "remove_apps",
        "continue",
        "admin_required",
        "debloat_completed",
        "debloat_failed",
        // gaming mode
        "gaming_subtitle",
        "game",
        "choose",
        "manual_game",
        "profile",
        "recommended",
        "custom",
        "session_optimizations",
        "game_cpu",
        "game_gpu",
        "game_priority",
        "game_apps",
        "game_memory",
        "game_network",
        "select_game",
        "start_gaming",
        "gaming_active",
        "protected_session",
        "restore_details",
        "end_restore",
        "restore_session",
        "recovery_needed",
        "auto_scan_disabled",
        "manual_choose",
        "detecting_games",
        "games_found",
        "no_games_auto",
        "no_games",
        "named_game_selected",
        "game_selected",
        "choose_game_title",
        "manual_provider",
        "invalid_game",
        "select_optimization",
        "launch_failed",
        "session_started",
        "session_restored",
        // quick scan
        "quick_running",
        "quick_completed",
        "disk_usage",
        // settings
        "settings_title",
        "settings_subtitle",
        "interface",
        "language",
        "theme",
        "light",
        "dark",
        "interface_scale",
        "compact_scale",
        "standard_scale",
        "large_scale",
        "behavior",
        "remember_page",
        "scale_hint",
        "default_profile",
        "auto_scan",
        "manage_library",
        "reset",
        "save_changes",
        "saving",
        "defaults_loaded",
        "settings_saved",
        "gaming_scale_error",
        "settings_save_error",
        // contact
        "contact_us",
        "contact_direct_intro",
        "contact_copy",
        "contact_copied",
        "contact_open_mail",
        "contact_mail_subject",
        "contact_mail_body",
        "contact_open_error",
    };
    return keys;
}

// The donation dialog's texts, which the program holds as well.
const QStringList& DONATION_KEYS()
{
    static const QStringList keys{
        "support_title",        "support_subtitle",   "support_choose",   "support_other",
        "support_minimum",      "support_selected",   "support_continue", "support_preview",
        "support_preview_done", "support_open_error", "support_invalid",
    };
    return keys;
}

// Status texts the program adds of its own (a removal that is still running, and the Save
// of a new scale and the close that wait for it).
const QStringList& STATUS_KEYS()
{
    static const QStringList keys{"debloat_running", "debloat_scale_error", "debloat_close_waits"};
    return keys;
}

// The order matters: contact_us must stay first, because it has a table of its own and the tests
// reach the other seven with mid(1). The same eight keys also close the list of required keys.
const QStringList& CONTACT_KEYS()
{
    static const QStringList keys{
        "contact_us",        "contact_direct_intro", "contact_copy",      "contact_copied",
        "contact_open_mail", "contact_mail_subject", "contact_mail_body", "contact_open_error",
    };
    return keys;
}

// The order is part of the check too: the shipped file must list its languages in exactly this
// sequence.
const QStringList TRANSLATED{"spa", "fra", "deu", "ara", "rus"};

// Gives the names without their braces, each once: "{count}/{count}" yields just count. Forms that
// the filler leaves alone, such as "{1}" or "{ count }", are not counted here either.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QSet<QString> names;
    for (auto it = re.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// Turning lists into sets makes comparisons ignore order and repeats, so equality means that no
// key is missing and none is extra.
QSet<QString> key_set(const QStringList& keys) { return QSet<QString>(keys.begin(), keys.end()); }

// English with one language's contact texts laid over it: what a translated language
// holds when the translation file gives it nothing.
QHash<QString, QString> english_for(const QString& code)
{
    // A copy, so that the program's own English table is not changed by the two calls below.
    TextTable table = ENGLISH_TEXTS();
    lay_contact_fallback_texts(table, code);
    lay_contact_texts(table, code);
    return table.entries();
}

}  // namespace

using Changes = QList<QStringList>;  // each {code, key, text}

// Some tests look at TEXTS(), the tables the program itself uses, while others call
// build_text_tables on a file in a temporary folder. The latter compare whole tables with
// english_for, so an entry that changed by accident shows up as well.
class TestTexts : public QObject {
    Q_OBJECT

private slots:
    void program_tables_hold_exactly_the_known_keys()
    {
        // The gaming session's file failures and its single owner add three keys of the
        // program's own.
        const QSet<QString> expected = key_set(REQUIRED_KEYS()) + key_set(DONATION_KEYS()) + key_set(STATUS_KEYS())
            + key_set({"session_save_failed", "restore_incomplete", "session_other_window"});
        QCOMPARE(REQUIRED_KEYS().size(), 204);
        // The list and the set made from it have the same size, so no key is listed twice.
        QCOMPARE(key_set(REQUIRED_KEYS()).size(), 204);
        // The four groups do not overlap, which makes 204 + 11 + 3 + 3 = 221 keys. A text added to
        // one program table must be added to the other and to one of these lists.
        QCOMPARE(key_set(ENGLISH_TEXTS().keys()), expected);
        QCOMPARE(key_set(ITALIAN_TEXTS().keys()), expected);
    }

    void every_language_holds_every_key_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString& code : TextTables::codes())
            QTest::newRow(qPrintable(code)) << code;
    }

    void every_language_holds_every_key()
    {
        QFETCH(QString, code);
        // This must stay a reference: code_of recognises the table object itself, and a copy with
        // the same texts would not be found.
        const TextTable& table = TEXTS().at(code);
        QCOMPARE(TEXTS().code_of(table), code);
        const TextTable& english = TEXTS().at("eng");
        for (const QString& key : REQUIRED_KEYS() + DONATION_KEYS() + STATUS_KEYS()) {
            // Presence has to be checked on its own, because looking up an unknown key returns the
            // key's name, which would pass the test for non-empty text below.
            QVERIFY2(table.contains(key), qPrintable(key));
            QVERIFY2(!table[key].trimmed().isEmpty(), qPrintable(key));
            // For an English "{files} {dirs}" a translation with just {files} passes, whereas
            // {file} fails, since the caller would never fill it and the user would see the
            // braces.
            const QSet<QString> own = placeholders(table[key]);
            const QSet<QString> eng = placeholders(english[key]);
            // The program's own Italian keeps every placeholder; a translation may leave one
            // out but never names one the caller does not supply.
            if (code == "ita")
                QVERIFY2(own == eng, qPrintable(key));
            else
                QVERIFY2(eng.contains(own), qPrintable(key));
        }
        // contact_us comes from its own table and the other seven keys from the direct contact
        // texts, so both sources are compared with what ended up in the merged table.
        QCOMPARE(table["contact_us"], CONTACT_TEXTS().value(code));
        for (const QString& key : CONTACT_KEYS().mid(1))
            QCOMPARE(table[key], DIRECT_CONTACT_TEXTS().value(code).value(key));
    }

    // A label draws its text in the direction of the text's first strong letter: an Arabic
    // text that starts with a Latin word ("Windows 10 ...", "GPU ...") would come out in
    // left-to-right order, its phrases reversed for the reader.
    void arabic_texts_read_right_to_left()
    {
        static const QRegularExpression name(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*\\}"));
        const TextTable& table = TEXTS().at("ara");
        QStringList faults;
        for (const QString& key : REQUIRED_KEYS() + DONATION_KEYS() + STATUS_KEYS() + CONTACT_KEYS()) {
            // A placeholder's Latin name would count as the first strong letter, although the user
            // never sees it. The digit put in its place has no strong direction, so "{count}" at
            // the start does not decide the result.
            const QString shown = QString(table[key]).replace(name, QStringLiteral("1"));
            // A text without a single right-to-left letter has no Arabic reading order to protect
            // and is passed over.
            const bool arabic = std::any_of(shown.begin(), shown.end(), [](QChar c) {
                return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
            });
            if (arabic && !shown.isRightToLeft())
                faults << key + QStringLiteral(": ") + table[key];
        }
        // The faults are collected first, so one run reports every affected text instead of
        // stopping at the first.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void contact_texts_cover_every_language()
    {
        for (const QString& code : TextTables::codes()) {
            QVERIFY(!CONTACT_TEXTS().value(code).isEmpty());
            const QHash<QString, QString> direct = DIRECT_CONTACT_TEXTS().value(code);
            // Exact equality: a language may neither lack one of the seven direct texts nor bring
            // a further key.
            QCOMPARE(key_set(direct.keys()), key_set(CONTACT_KEYS().mid(1)));
            for (const QString& text : direct)
                QVERIFY(!text.isEmpty());
        }
        // A fixed sample from the merged table, which shows that the German wording, not the
        // English one, reached it.
        QCOMPARE(TEXTS().at("deu")["contact_copy"], QStringLiteral("KOPIEREN"));
        // Each language words the failure to open the mail app in its own language.
        QSet<QString> open_errors;
        for (const QString& code : TextTables::codes())
            open_errors.insert(DIRECT_CONTACT_TEXTS().value(code).value("contact_open_error"));
        // There are seven languages, so seven different texts mean that none of them borrowed
        // another's wording; a single repeat would bring the count down to 6.
        QCOMPARE(open_errors.size(), 7);
    }

    void without_a_file_the_translated_languages_are_english()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is never created, so this is the path a program takes when its translations are
        // absent.
        const TextTables tables = build_text_tables(dir.filePath("translations.json"));
        // Italian and English hold the first two places in the table array, and neither depends on
        // the file.
        QCOMPARE(tables.tables[0].entries(), ITALIAN_TEXTS().entries());
        QCOMPARE(tables.tables[1].entries(), ENGLISH_TEXTS().entries());
        for (const QString& code : TRANSLATED)
            QCOMPARE(tables.find(code)->entries(), english_for(code));
        QCOMPARE(tables.at("spa")["home"], QStringLiteral("Home"));
        // Even without a file this text is Spanish, because the program carries the contact texts
        // itself.
        QCOMPARE(tables.at("spa")["contact_us"], QStringLiteral(u"Contáctanos"));
    }

    void merge_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The changes are the differences from the tables built without a file. An empty list
        // therefore means that the content had no effect at all.
        QTest::addColumn<Changes>("changes");

        QTest::newRow("spa holds only home")
            << QByteArray(R"({"spa": {"home": "Inicio"}})") << Changes{{"spa", "home", "Inicio"}};
        // Italian and English belong to the program and cannot be overridden from the file, and a
        // language code it does not know is dropped.
        QTest::newRow("ita, eng and unknown members change nothing")
            << QByteArray(R"({"ita": {"home": "X"}, "eng": {"home": "Y"}, "xyz": {"home": "Z"}})") << Changes{};
        // The two contact keys behave differently: the program's text wins for contact_copy, while
        // for contact_open_error the file does. That is why english_for lays them with two
        // separate calls.
        QTest::newRow("contact texts stay, their failure text is translated")
            << QByteArray(R"({"deu": {"contact_copy": "COPY IT", "contact_open_error": "X", "home": "Start"}})")
            << Changes{{"deu", "contact_open_error", "X"}, {"deu", "home", "Start"}};
        // The merge does not compare keys with the English table, so a key known to nobody else
        // still ends up in French.
        QTest::newRow("unknown key is added")
            << QByteArray(R"({"fra": {"brand_new_key": "Nouveau"}})") << Changes{{"fra", "brand_new_key", "Nouveau"}};
        // What follows the mark is valid and would change Spanish, so the empty list shows that
        // the mark alone rejects the file.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"spa\": {\"home\": \"Inicio\"}}") << Changes{};
        QTest::newRow("broken json") << QByteArray(R"({"spa": {"home": "Inicio")") << Changes{};
        // The bad bytes spoil one text, but nothing from the file is used.
        QTest::newRow("invalid utf-8") << QByteArray("{\"spa\": {\"home\": \"In\xFF\xFEicio\"}}") << Changes{};
        QTest::newRow("empty file") << QByteArray() << Changes{};
        // This row and the next are valid JSON whose top level is not an object, so there are no
        // languages to take from it.
        QTest::newRow("top level array") << QByteArray(R"([{"spa": {"home": "Inicio"}}])") << Changes{};
        QTest::newRow("top level string") << QByteArray(R"("spa")") << Changes{};
        // A member of the wrong type is skipped by itself: the three bad ones do not stop French
        // from being read.
        QTest::newRow("member not an object")
            << QByteArray(R"({"spa": ["Inicio"], "rus": "Главная", "ara": null, "fra": {"home": "Accueil"}})")
            << Changes{{"fra", "home", "Accueil"}};
        // The same holds one level down, where five values that are not texts are passed over and
        // the sixth is still taken.
        QTest::newRow("non-string values ignored")
            << QByteArray(R"({"deu": {"home": 5, "cleaner": null, "boost": {"a": 1}, "debloat": true,
                                       "gaming": ["x"], "settings": "Einstellungen"}})")
            << Changes{{"deu", "settings", "Einstellungen"}};
        // In the raw literal \n reaches the JSON parser as an escape, and in the expected text it
        // is a C++ one. Both end up as a real line break.
        QTest::newRow("unicode kept") << QByteArray(
            R"({"ara": {"home": "الرئيسية"}, "rus": {"home": "Главная\nстраница"}})")
                                      << Changes{{"ara", "home", QStringLiteral(u"الرئيسية")},
                                                 {"rus", "home", QStringLiteral(u"Главная\nстраница")}};
    }

    void merge()
    {
        QFETCH(QByteArray, content);
        QFETCH(Changes, changes);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("translations.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        // The QFile lives until the end of the test, so it has to be closed here for its buffered
        // bytes to reach the disk before the tables are built.
        file.close();

        const TextTables tables = build_text_tables(path);
        // All languages are compared in every row, so a change that leaked from one into another
        // would be noticed.
        for (const QString& code : TextTables::codes()) {
            QHash<QString, QString> expected = code == "ita" ? ITALIAN_TEXTS().entries()
                : code == "eng"                              ? ENGLISH_TEXTS().entries()
                                                             : english_for(code);
            // The row's changes are laid over the table expected without a file. An existing key
            // is overwritten and a new one added, just as the merge should have done.
            for (const QStringList& change : changes) {
                if (change[0] == code)
                    expected.insert(change[1], change[2]);
            }
            QVERIFY2(tables.find(code)->entries() == expected, qPrintable(code));
        }
    }

    void fill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");  // name, value, name, value, ...
        QTest::addColumn<QString>("expected");

        QTest::newRow("extra value ignored")
            << "Apps closed: {count}" << QStringList{"count", "3", "x", "1"} << "Apps closed: 3";
        QTest::newRow("several names") << "Files deleted: {files}   •   Folders deleted: {dirs}"
                                       << QStringList{"dirs", "2", "files", "10"}
                                       << "Files deleted: 10   •   Folders deleted: 2";
        QTest::newRow("repeated name") << "{count}/{count}" << QStringList{"count", "7"} << "7/7";
        // An unfilled placeholder stays visible in the text; a missing value is neither an error
        // nor an empty string.
        QTest::newRow("missing value stays") << "Last check: {time}" << QStringList{} << "Last check: {time}";
        QTest::newRow("one missing of two") << "{name}: {error}" << QStringList{"name", "A"} << "A: {error}";
        QTest::newRow("lone open brace") << "a { b" << QStringList{"b", "x"} << "a { b";
        QTest::newRow("lone close brace") << "a } b" << QStringList{"b", "x"} << "a } b";
        // The name must touch both braces, so with spaces around it this is ordinary text.
        QTest::newRow("spaces inside") << "{ count }" << QStringList{"count", "3"} << "{ count }";
        // A name begins with a letter or an underscore, so numbered placeholders are not filled
        // even when a value of that name is given.
        QTest::newRow("number name") << "{1} and {0}" << QStringList{"1", "x", "0", "y"} << "{1} and {0}";
        // Doubling is no escape: the inner {count} is replaced and the outer pair of braces
        // remains.
        QTest::newRow("doubled braces") << "{{count}}" << QStringList{"count", "3"} << "{3}";
        QTest::newRow("unclosed") << "{count" << QStringList{"count", "3"} << "{count";
        // Neither a format after a colon nor, in the next row, a member after a dot is part of a
        // name, so both texts stay whole.
        QTest::newRow("format spec") << "{count:>5}" << QStringList{"count", "3"} << "{count:>5}";
        QTest::newRow("attribute") << "{error.__class__}" << QStringList{"error", "e"} << "{error.__class__}";
        // The text is gone through once and inserted values are not searched again. The value {b}
        // therefore survives although b has a value too, and user data containing braces cannot
        // pull in other values.
        QTest::newRow("value not filled again") << "{a}" << QStringList{"a", "{b}", "b", "x"} << "{b}";
        QTest::newRow("value with line break")
            << "End?\n\n{names}" << QStringList{"names", "a, b\nc"} << "End?\n\na, b\nc";
        QTest::newRow("empty text") << "" << QStringList{"count", "3"} << "";
    }

    void fill()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QHash<QString, QString> map;
        // Values come in pairs, so i points at a name and i + 1 at its value: "dirs", "2",
        // "files", "10" gives two entries. The bound leaves out a last name without a value.
        for (qsizetype i = 0; i + 1 < values.size(); i += 2)
            map.insert(values[i], values[i + 1]);
        // The namespace is needed because inside this class plain fill means the test slot itself.
        QCOMPARE(zaruza::fill(text, map), expected);
    }

    void fill_rich_escapes_values_only()
    {
        const QString text = ENGLISH_TEXTS()["folders_scanned"];
        // The text's own <br> tags stay markup while the value's angle brackets, ampersand and
        // quotes become entities. A name containing tags is thus shown as written and not
        // rendered.
        QCOMPARE(fill_rich(text, {{"folders", R"(<b>x</b> & "C:\Temp")"}}),
                 QStringLiteral(R"(Folders analyzed:<br><br>&lt;b&gt;x&lt;/b&gt; &amp; &quot;C:\Temp&quot;)"));
        // A missing value leaves its placeholder standing here too, as in the plain filler.
        QCOMPARE(fill_rich("{a} {b}", {{"a", "<br>"}}), QStringLiteral("&lt;br&gt; {b}"));
        // The plain filler inserts the value unescaped, so a label that shows rich text needs
        // fill_rich for values from outside.
        QCOMPARE(zaruza::fill(text, {{"folders", "<b>x</b>"}}), QStringLiteral("Folders analyzed:<br><br><b>x</b>"));
    }

    void shipped_translation_file()
    {
        const QString path = paths().TRANSLATIONS;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();
        // The merge refuses a file with this mark, and five languages would silently fall back to
        // English.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));

        const std::optional<Json> json = read_json_file(path);
        QVERIFY(json && json->is_object());
        QStringList members;
        // The members come in file order, which is not alphabetical here, so the comparison below
        // covers the sequence as well as the names.
        for (const auto& [code, member] : json->items())
            members << QString::fromStdString(code);
        QCOMPARE(members, TRANSLATED);

        const TextTable& english = ENGLISH_TEXTS();
        QSet<QString> expected_keys = key_set(english.keys());
        // The file holds every English key except the eight contact ones, which the program
        // supplies: 221 - 8 = 213 per language.
        expected_keys -= key_set(CONTACT_KEYS());
        for (const QString& code : TRANSLATED) {
            // The list of members was compared above, so each code is known to be present; the
            // lookup relies on that.
            const Json& member = (*json)[code.toStdString()];
            QVERIFY2(member.is_object(), qPrintable(code));
            QSet<QString> keys;
            for (const auto& [k, v] : member.items()) {
                const QString key = QString::fromStdString(k);
                keys.insert(key);
                // This has to come before the get below, which throws on a value that is not a
                // text.
                QVERIFY2(v.is_string(), qPrintable(code + "/" + key));
                const QString text = QString::fromStdString(v.get<std::string>());
                const QString context = code + "/" + key;
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(context));
                // As in the merged tables, a translation may drop a placeholder but not invent
                // one. For a key unknown to English the lookup returns its name, so the loop goes
                // on and the comparison of the key sets reports it.
                QVERIFY2(placeholders(english[key]).contains(placeholders(text)), qPrintable(context));
                // The number of line breaks, and of <br> tags below, must match the English so
                // that a translated text keeps the same layout of lines.
                QVERIFY2(text.count('\n') == english[key].count('\n'), qPrintable(context));
                QVERIFY2(text.count("<br>") == english[key].count("<br>"), qPrintable(context));
            }
            QCOMPARE(keys, expected_keys);
        }
        // The merged tables carry the file's texts.
        QCOMPARE(TEXTS().at("spa")["home"], QString::fromStdString((*json)["spa"]["home"].get<std::string>()));
    }

    void tables_are_recognised_by_identity()
    {
        const TextTables& texts = TEXTS();
        // Repeated calls return the same table object, so its address can serve as the language's
        // identity.
        QCOMPARE(&TEXTS().at("ara"), &texts.at("ara"));
        QCOMPARE(texts.find("xyz"), nullptr);
        // The two lookups treat an unknown code differently: find gives a null pointer, while at
        // falls back to the English table.
        QCOMPARE(&texts.at("xyz"), &texts.at("eng"));
        // This table holds the same texts as the merged English one but is another object, so it
        // has no code.
        QCOMPARE(texts.code_of(ENGLISH_TEXTS()), QString());
        // An unknown key is shown by its own name, so a forgotten text is visible on screen and
        // not blank.
        QCOMPARE(texts.at("eng")["no_such_key"], QStringLiteral("no_such_key"));
    }

    void language_options()
    {
        QStringList codes, flags;
        for (const LanguageOption& option : LANGUAGE_OPTIONS()) {
            codes << option.code;
            flags << option.flag_file;
            QCOMPARE(LANGUAGE_FLAGS().value(option.code), option.flag_file);
        }
        // The options must keep the order of the tables, since both are also reached by position.
        QCOMPARE(codes, TextTables::codes());
        QCOMPARE(flags.first(), QStringLiteral("flag_ita.svg"));
        // Position 5 is Arabic, counting from Italian at 0. The name is written in the language
        // itself, not in the one currently shown.
        QCOMPARE(LANGUAGE_OPTIONS()[5].native_name, QStringLiteral(u"العربية"));
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
