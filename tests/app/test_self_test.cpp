// Runs a copy of the built program with --self-test from a temporary folder that holds the
// executable and its assets, the way the program is installed.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../tools/refused_writes.h"
#include "program_folder.h"

namespace {

// Returns the file's raw bytes, with no text mode that could change line ends. A file that cannot
// be opened gives an empty array, so where the callers compare against non-empty bytes, a deleted
// file fails the comparison just as a changed one does.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test builds its own program folder, runs the program there as a child process and judges it
// from outside by exit status, exit code, error output and the files left in the folder. The
// folder is a local QTemporaryDir, so nothing carries over from one test or data row to the next.
class TestSelfTest : public QObject {
    Q_OBJECT

private slots:
    void run_data()
    {
        QTest::addColumn<QByteArray>("settings");  // empty: no settings file
        QTest::addColumn<QString>("broken");  // ZARUZA_SELF_TEST_BREAK, empty for none
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("error");

        QTest::newRow("no settings file") << QByteArray() << QString() << 0 << QString();
        // The \r\n line ends matter to the byte comparison at the end of run(): a program that
        // saved the same values with other line ends or spacing would fail it.
        QTest::newRow("remembered page, Arabic, large") << QByteArray(
            "{\r\n  \"theme\": \"signature\",\r\n  \"language\": \"ara\",\r\n  \"ui_scale\": \"large\",\r\n"
            "  \"remember_last_page\": true,\r\n  \"last_page\": \"cleaner\"\r\n}")
                                                        << QString() << 0 << QString();
        // Well-formed but hostile to a recursive reader: 13 bytes of opening, 100000 brackets each
        // way and a closing brace make 200014 bytes. The row still expects exit code 0 and silent
        // error output.
        QTest::newRow("settings nested 100000 deep")
            << "{\"last_page\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}" << QString() << 0
            << QString();
        // The value is a page and a language joined by a colon, and the expected message names the
        // same two. Here "settings:ara" must give exit code 1 and a message ending in "ara",
        // although no settings file asks for Arabic.
        QTest::newRow("settings page fails in Arabic") << QByteArray() << QStringLiteral("settings:ara") << 1
                                                       << QStringLiteral("settings page failed to initialize in ara");
        QTest::newRow("gaming page fails in Italian")
            << QByteArray("{\"ui_scale\": \"compact\"}") << QStringLiteral("gaming:ita") << 1
            << QStringLiteral("gaming page failed to initialize in ita");
    }

    void run()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, broken);
        QFETCH(int, exit_code);
        QFETCH(QString, error);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = QCoreApplication::applicationDirPath();
        const QString program = dir.filePath(QStringLiteral("zaruza"));
        QVERIFY(QFile::copy(bin + QStringLiteral("/zaruza"), program));
        // Adds the owner's execute right to whatever the copy already has, since the copy is
        // started as a program below.
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        QVERIFY(program_folder::copy_tree(bin + QStringLiteral("/assets"), dir.filePath(QStringLiteral("assets"))));
        const QString settings_file = dir.filePath(QStringLiteral("zaruza_settings.json"));
        // The file object lives only in this block; leaving it closes the file, so the bytes are
        // on disk before the program starts.
        if (!settings.isEmpty()) {
            QFile file(settings_file);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // Qt warns on the error output when XDG_RUNTIME_DIR is open to anyone but its owner, and
        // the passing rows require that output to be empty.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Drops a value inherited from the caller's shell, which would otherwise break the rows
        // that expect success.
        env.remove(QStringLiteral("ZARUZA_SELF_TEST_BREAK"));
        if (!broken.isEmpty())
            env.insert(QStringLiteral("ZARUZA_SELF_TEST_BREAK"), broken);

        QProcess process;
        QVERIFY2(program_folder::run_self_test(process, program, dir, env), "the self-test did not start or end");
        const QString stderr_text = QString::fromUtf8(process.readAllStandardError());

        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exit_code);
        // Success must be silent, so a single warning fails the row. A failing row needs only its
        // message somewhere in the output.
        if (error.isEmpty())
            QVERIFY2(stderr_text.isEmpty(), qPrintable(stderr_text));
        else
            QVERIFY2(stderr_text.contains(error), qPrintable(stderr_text));

        // Nothing is written: no settings file appears, an existing one keeps every byte.
        if (settings.isEmpty())
            QVERIFY(!QFile::exists(settings_file));
        else
            QCOMPARE(read_all(settings_file), settings);
        QCOMPARE(temporariesBeside(dir.path(), QStringLiteral("zaruza_settings.json")), QStringList{});
    }

    void runs_without_a_display()
    {
        QTemporaryDir dir;
        const QString program = program_folder::prepare(dir);
        QVERIFY(!program.isEmpty());
        QProcessEnvironment env = program_folder::environment(dir);
        // Taken out after the folder's environment is built, so neither the inherited values nor
        // the helper's can name a display or a platform plugin. The program has to reach exit code
        // 0 without them.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));

        QProcess process;
        QVERIFY2(program_folder::run_self_test(process, program, dir, env), "the self-test did not start or end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The error output serves only as the failure message here; unlike in run(), a warning
        // does not fail the test.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }

    void leaves_an_unfinished_gaming_session_alone()
    {
        // The self-test closes its window; the close must neither restore nor delete a
        // session left behind, which the user restores on a real start.
        QTemporaryDir dir;
        const QString program = program_folder::prepare(dir);
        QVERIFY(!program.isEmpty());
        const QString session = dir.filePath(QStringLiteral("zaruza_gaming_session.json"));
        // A raw string keeps both backslashes of each pair, so the file holds valid JSON escapes
        // and the path read from it has single ones.
        const QByteArray record = R"({
  "version": "1.0",
  "state": "active",
  "target": "C:\\Games\\Nebula\\nebula.exe",
  "selected": ["cpu"],
  "started_at": 1700000000.0,
  "actions": {"cpu": {"applied": true, "message": "", "original": "381b4222-f694-41f0-9685-ff5bb260df2e"}},
  "closed_apps": [],
  "game_pid": null
})";
        QFile file(session);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the count catches a short write, which would leave a cut-off record and test
        // something other than an active session.
        QCOMPARE(file.write(record), record.size());
        // Flushes the buffered record to disk before the child process can look for it.
        file.close();

        QProcessEnvironment env = program_folder::environment(dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        QVERIFY2(program_folder::run_self_test(process, program, dir, env), "the self-test did not start or end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // Compares bytes, not values: deleting the record, changing its state or merely formatting
        // it anew all fail.
        QCOMPARE(read_all(session), record);
        QCOMPARE(temporariesBeside(dir.path(), QStringLiteral("zaruza_gaming_session.json")), QStringList{});
    }
};

// The windows belong to the child process, so this one needs only a QCoreApplication, which
// applicationDirPath() relies on.
QTEST_GUILESS_MAIN(TestSelfTest)
#include "test_self_test.moc"
