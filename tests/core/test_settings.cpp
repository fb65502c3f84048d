// Settings file: loading with validation, the exact file format, and atomic saving.
#include "../tools/refused_writes.h"

#include "core/paths.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace zaruza;

namespace {

// A file that cannot be opened and an empty one both give an empty array, so comparisons need
// non-empty bytes on the other side to mean something.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check leaves this helper only: the test is marked as failed, but the caller's next
// lines still run.
void write_all(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The loaded record as one comparable line: the seven values in file order.
QString summary(const Settings& s) { return QString::fromStdString(s.values.dump()); }

// The comparison is on text, so both the order of the keys and the absence of spaces matter.
const char* const DEFAULTS_LINE =
    R"({"theme":"light","language":"ita","ui_scale":"standard","remember_last_page":true,)"
    R"("last_page":"home","gaming_profile":"recommended","auto_game_scan":true})";

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The base folder is redirected before a test loads or saves, so the user's own settings
        // file is not touched.
        set_base_for_testing(m_dir.path());
        QCOMPARE(settings_path(), m_dir.path() + "/zaruza_settings.json");
    }

    // Qt Test calls this after each test and each data row, so the next one starts without a
    // settings file.
    void cleanup() { QFile::remove(settings_path()); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file");  // empty: no file at all
        QTest::addColumn<QString>("expected");

        const QString defaults = DEFAULTS_LINE;
        QTest::newRow("missing") << QByteArray() << defaults;
        QTest::newRow("array") << QByteArray("[1, 2]") << defaults;
        QTest::newRow("number") << QByteArray("3") << defaults;
        QTest::newRow("string") << QByteArray("\"dark\"") << defaults;
        QTest::newRow("null") << QByteArray("null") << defaults;
        QTest::newRow("truncated") << QByteArray("{\"theme\": \"dark\", \"language\": \"en") << defaults;
        // The JSON after the mark is valid, yet the theme stays light: the mark makes the whole
        // file invalid.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"theme\": \"dark\"}") << defaults;
        // The bad byte sits in last_page but costs the theme as well, since an undecodable file is
        // dropped as a whole.
        QTest::newRow("invalid utf-8") << QByteArray("{\"theme\": \"dark\", \"last_page\": \"\xFF\"}") << defaults;
        QTest::newRow("valid values kept")
            << QByteArray(R"({"theme":"signature","language":"ara","ui_scale":"large","remember_last_page":false,)"
                          R"("last_page":"boost","gaming_profile":"custom","auto_game_scan":false})")
            << R"({"theme":"signature","language":"ara","ui_scale":"large","remember_last_page":false,)"
               R"("last_page":"boost","gaming_profile":"custom","auto_game_scan":false})";
        // A bad value loses just its own key: the four wrong ones and the absent ones take their
        // defaults, while last_page keeps "about".
        QTest::newRow("case-sensitive and wrong types replaced one by one")
            << QByteArray(
                   R"({"theme":"Dark","language":3,"ui_scale":null,"gaming_profile":["extreme"],"last_page":"about"})")
            << R"({"theme":"light","language":"ita","ui_scale":"standard","remember_last_page":true,)"
               R"("last_page":"about","gaming_profile":"recommended","auto_game_scan":true})";
        QTest::newRow("unknown keys ignored, order from defaults")
            << QByteArray(R"({"extra":1,"auto_game_scan":false,"theme":"dark"})")
            << R"({"theme":"dark","language":"ita","ui_scale":"standard","remember_last_page":true,)"
               R"("last_page":"home","gaming_profile":"recommended","auto_game_scan":false})";
        // Too deep for the walks over a value: the whole file is invalid, not a crash.
        QTest::newRow("nested 100000 deep")
            << "{\"last_page\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}" << defaults;
        // The object around it is the first level, so 511 arrays reach the limit of 512 exactly.
        // They sit in last_page because that key accepts any type.
        const QByteArray deepest = QByteArray(511, '[') + QByteArray(511, ']');
        QTest::newRow("nested 512 deep kept")
            << "{\"theme\":\"dark\",\"last_page\":" + deepest + "}"
            << R"({"theme":"dark","language":"ita","ui_scale":"standard","remember_last_page":true,"last_page":)"
                + QString::fromLatin1(deepest) + R"(,"gaming_profile":"recommended","auto_game_scan":true})";
        // Just theme, language, ui_scale and gaming_profile are checked against known values. The
        // other three come back as they were written, so their readers must cope with any type.
        QTest::newRow("unvalidated keys keep any type")
            << QByteArray(R"({"remember_last_page":"yes","last_page":{"a":1},"auto_game_scan":0})")
            << R"({"theme":"light","language":"ita","ui_scale":"standard","remember_last_page":"yes",)"
               R"("last_page":{"a":1},"gaming_profile":"recommended","auto_game_scan":0})";
    }

    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        if (!file.isEmpty())
            write_all(settings_path(), file);
        QCOMPARE(summary(load_settings()), expected);
    }

    void flags_by_truth_value_data()
    {
        // Since this key keeps any type, flag() has to turn the value into a bool: false, null,
        // zero and empty texts or containers are false, the rest true. That includes the text "no"
        // and an array holding 0.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("truthy");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("zero float") << QByteArray("0.0") << false;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("empty string") << QByteArray("\"\"") << false;
        QTest::newRow("string") << QByteArray("\"no\"") << true;
        QTest::newRow("empty array") << QByteArray("[]") << false;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("array") << QByteArray("[0]") << true;
    }

    void flags_by_truth_value()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, truthy);
        write_all(settings_path(), "{\"remember_last_page\": " + value + "}");
        QCOMPARE(load_settings().flag("remember_last_page"), truthy);
    }

    void saved_bytes_are_exact()
    {
        // Two of the seven keys are set. Saving must add the other five from the defaults, put
        // them in file order and drop the unknown one.
        Settings partial;
        partial.set("theme", QStringLiteral("dark"));
        partial.set("last_page", QString::fromUtf8("caf\xC3\xA9 \"q\" \\ \x01"));
        partial.set("not_a_setting", QStringLiteral("dropped"));
        QVERIFY(save_settings(partial).ok);

        // Lines end in CR LF with two spaces of indent, and nothing follows the closing brace.
        const QByteArray expected = "{\r\n"
                                    "  \"theme\": \"dark\",\r\n"
                                    "  \"language\": \"ita\",\r\n"
                                    "  \"ui_scale\": \"standard\",\r\n"
                                    "  \"remember_last_page\": true,\r\n"
                                    "  \"last_page\": \"caf\xC3\xA9 \\\"q\\\" \\\\ \\u0001\",\r\n"
                                    "  \"gaming_profile\": \"recommended\",\r\n"
                                    "  \"auto_game_scan\": true\r\n"
                                    "}";
        QCOMPARE(read_all(settings_path()), expected);
        QCOMPARE(temporariesBeside(m_dir.path(), "zaruza_settings.json"), QStringList{});

        // Saving the same record again gives the same bytes, and it loads back unchanged.
        QVERIFY(save_settings(partial).ok);
        QCOMPARE(read_all(settings_path()), expected);
        QCOMPARE(load_settings().text("last_page"), QString::fromUtf8("caf\xC3\xA9 \"q\" \\ \x01"));
    }

    void failed_save_leaves_file_untouched()
    {
        Settings first = DEFAULT_SETTINGS();
        first.set("theme", QStringLiteral("signature"));
        QVERIFY(save_settings(first).ok);
        const QByteArray before = read_all(settings_path());

        // The two records differ in their theme, so a save that got through even in part would
        // change the bytes compared below.
        Settings second = DEFAULT_SETTINGS();
        second.set("theme", QStringLiteral("dark"));
        // Declared outside the block so that it outlives the guard: writes are refused for this
        // one save and possible again before the checks.
        WriteResult result;
        {
            FileWritesRefused refused;
            result = save_settings(second);
        }
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(read_all(settings_path()), before);
        QCOMPARE(temporariesBeside(m_dir.path(), "zaruza_settings.json"), QStringList{});
    }

    void read_only_folder_reports_error()
    {
        // Root could write despite the permissions set below, and the save would succeed.
        if (::geteuid() == 0)
            QSKIP("root ignores folder permissions");
        // A folder of its own keeps the changed permissions away from the one the other tests
        // share.
        QTemporaryDir ro;
        set_base_for_testing(ro.path());
        QVERIFY(save_settings(DEFAULT_SETTINGS()).ok);
        const QByteArray before = read_all(settings_path());
        // The first save had to come before this. Without write permission no file can be created
        // or replaced in the folder, while the existing one can still be read.
        QFile::setPermissions(ro.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        Settings changed = DEFAULT_SETTINGS();
        changed.set("theme", QStringLiteral("dark"));
        QVERIFY(!save_settings(changed).ok);
        // Write permission must return before the function ends, or QTemporaryDir could not delete
        // the file inside its folder.
        QFile::setPermissions(ro.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(read_all(settings_path()), before);
        // The temporary folder is about to vanish, and cleanup() and later tests take their path
        // from the base.
        set_base_for_testing(m_dir.path());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
