// The session file: its exact bytes, what loads and what does not, and saves that fail
// without harming the file already there.

#include "gaming/gaming_session_store.h"

#include "core/paths.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zaruza;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray nested(int depth)
{
    QByteArray text;
    for (int i = 1; i < depth; ++i)
        text += "{\"a\":";
    text += "{}";
    for (int i = 1; i < depth; ++i)
        text += "}";
    return text;
}

}  // namespace

class TestGamingSessionStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        set_base_for_testing(m_dir.path());
        QFile::remove(m_dir.filePath("zaruza_gaming_session.json"));
        QFile::remove(m_dir.filePath("zaruza_gaming_session.tmp"));
        QDir(m_dir.filePath("zaruza_gaming_session.tmp")).removeRecursively();
    }

    void pathsBesideTheExecutable()
    {
        const GamingSessionStore store;
        QCOMPARE(store.path, m_dir.filePath("zaruza_gaming_session.json"));
        QCOMPARE(store.tmp_path(), m_dir.filePath("zaruza_gaming_session.tmp"));
        QVERIFY(!QFile::exists(store.path));  // constructing writes nothing
    }

    void savedBytesAndRoundTrip()
    {
        const GamingSessionStore store;
        Json record = Json::object();
        record["version"] = "1.0";
        record["state"] = "active";
        record["game"] = {
            {"name", "Café Noir"}, {"exe", "C:\\Giochi\\café.exe"}, {"provider", "Steam"}, {"launch", ""}};
        record["title"] = "لعبة \"x\"";
        record["closed_apps"] = Json::array();
        record["actions"] = Json::object();
        record["priority_pid"] = nullptr;
        record["ok"] = true;
        record["pid"] = 4242;
        QVERIFY(store.save(record));
        const QByteArray expected = "{\r\n"
                                    "  \"version\": \"1.0\",\r\n"
                                    "  \"state\": \"active\",\r\n"
                                    "  \"game\": {\r\n"
                                    "    \"name\": \"Caf\xC3\xA9 Noir\",\r\n"
                                    "    \"exe\": \"C:\\\\Giochi\\\\caf\xC3\xA9.exe\",\r\n"
                                    "    \"provider\": \"Steam\",\r\n"
                                    "    \"launch\": \"\"\r\n"
                                    "  },\r\n"
                                    "  \"title\": \"\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9 \\\"x\\\"\",\r\n"
                                    "  \"closed_apps\": [],\r\n"
                                    "  \"actions\": {},\r\n"
                                    "  \"priority_pid\": null,\r\n"
                                    "  \"ok\": true,\r\n"
                                    "  \"pid\": 4242\r\n"
                                    "}";
        QCOMPARE(readAll(store.path), expected);
        QVERIFY(!QFile::exists(store.tmp_path()));

        const auto loaded = store.load();
        QVERIFY(loaded.has_value());
        QCOMPARE(QByteArray::fromStdString(loaded->dump()), QByteArray::fromStdString(record.dump()));
    }

    void staleTemporaryFileIsReplaced()
    {
        const GamingSessionStore store;
        writeBytes(store.tmp_path(), "half a record");
        QVERIFY(store.save(Json{{"state", "preparing"}}));
        QCOMPARE(readAll(store.path), QByteArray("{\r\n  \"state\": \"preparing\"\r\n}"));
        QVERIFY(!QFile::exists(store.tmp_path()));
    }

    void unusableFilesGiveNoRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"state\": \"active\"}");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("number") << QByteArray("3");
        QTest::newRow("text") << QByteArray("\"active\"");
        QTest::newRow("cut") << QByteArray("{\"state\": \"act");
        QTest::newRow("not UTF-8") << QByteArray("{\"state\": \"\xFF\"}");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("nested too deeply") << nested(GamingSessionStore::MAX_DEPTH + 1);
        QTest::newRow("far too deep") << nested(200000);
    }

    void unusableFilesGiveNoRecord()
    {
        QFETCH(QByteArray, bytes);
        const GamingSessionStore store;
        writeBytes(store.path, bytes);
        QVERIFY(!store.load().has_value());
        QCOMPARE(readAll(store.path), bytes);  // never repaired or deleted by loading
    }

    void deepestAllowedRecordLoads()
    {
        const GamingSessionStore store;
        writeBytes(store.path, nested(GamingSessionStore::MAX_DEPTH));
        QVERIFY(store.load().has_value());
        QVERIFY(!GamingSessionStore().load().value().empty());
    }

    void missingFileGivesNoRecord() { QVERIFY(!GamingSessionStore().load().has_value()); }

    void failedSavesKeepTheOldFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("a folder stands at the temporary path") << 0;
        QTest::newRow("text that is not UTF-8") << 1;
        QTest::newRow("nested too deeply") << 2;
    }

    void failedSavesKeepTheOldFile()
    {
        QFETCH(int, kind);
        const GamingSessionStore store;
        QVERIFY(store.save(Json{{"state", "active"}}));
        const QByteArray before = readAll(store.path);

        Json record{{"state", "restoring"}};
        if (kind == 0)
            QVERIFY(QDir().mkpath(store.tmp_path()));
        if (kind == 1)
            record["name"] = std::string("bad \xFF byte");
        if (kind == 2)
            record = Json::parse(nested(GamingSessionStore::MAX_DEPTH + 1).toStdString());
        const WriteResult result = store.save(record);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readAll(store.path), before);
        QCOMPARE(QFileInfo(store.tmp_path()).isDir(), kind == 0);  // the folder is left alone
    }

    void clearDeletesOnlyTheSessionFile()
    {
        const GamingSessionStore store;
        QVERIFY(store.clear());  // nothing there: no failure
        QVERIFY(store.save(Json{{"state", "active"}}));
        writeBytes(store.tmp_path(), "left over");
        QVERIFY(store.clear());
        QVERIFY(!QFile::exists(store.path));
        QVERIFY(QFile::exists(store.tmp_path()));
    }

    void clearReportsAFailure()
    {
        const GamingSessionStore store;
        // A non-empty folder at the session path cannot be unlinked.
        QVERIFY(QDir().mkpath(store.path + "/inner"));
        const WriteResult result = store.clear();
        QVERIFY(!result.ok);
        QVERIFY(QFileInfo(store.path).isDir());
        QDir(store.path).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestGamingSessionStore)
#include "test_gaming_session_store.moc"
