// Reading JSON files that anyone may have written: only regular files of bounded size, and
// no nesting deeper than the walks over a value can take.
#include "core/json_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zaruza;

namespace {

// The result is valid JSON exactly depth arrays deep: nested(2) is "[[]]".
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

}  // namespace

class TestJsonFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void read_data()
    {
        QTest::addColumn<QString>("kind");  // how the file is made
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // The limit itself is allowed: 512 levels are read and 513 refused.
        QTest::newRow("512 deep") << "file" << nested(512) << true;
        QTest::newRow("513 deep") << "file" << nested(513) << false;
        // Objects count towards the depth like arrays; the innermost 1 adds no level.
        QTest::newRow("513 deep in objects")
            << "file" << QByteArray("{\"a\":").repeated(513) + "1" + QByteArray(513, '}') << false;
        QTest::newRow("100000 deep") << "file" << nested(100000) << false;
        // A plain count of brackets would refuse this, though the value is a single array holding
        // one text.
        QTest::newRow("brackets inside a text do not count") << "file"
                                                             << "[\"" + QByteArray(1000, '[') + "\"]" << true;
        // The padding and the two bytes of "{}" make exactly 16777216 bytes, which is still
        // accepted. The next row is one byte longer.
        QTest::newRow("16 MiB") << "file" << QByteArray(16 * 1024 * 1024 - 2, ' ') + "{}" << true;
        QTest::newRow("over 16 MiB") << "file" << QByteArray(16 * 1024 * 1024 - 1, ' ') + "{}" << false;
        QTest::newRow("link to an endless device") << "link:/dev/zero" << QByteArray() << false;
        QTest::newRow("named pipe") << "fifo" << QByteArray() << false;
        // The content would parse, so a refusal here can only come from the kind of file.
        QTest::newRow("named pipe holding a record") << "fifo" << QByteArray("{}") << false;
        QTest::newRow("folder") << "folder" << QByteArray() << false;
    }
    void read()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        // The row's name becomes the file name, which keeps the rows apart in the shared folder.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".json");
        int reader = -1;
        if (kind == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        } else if (kind.startsWith("link:")) {
            QVERIFY(QFile::link(kind.mid(5), path));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);  // opening it must not block
            if (!bytes.isEmpty()) {  // what a writer left stays in the pipe while a reader holds it open
                // The reader must come first, as a non-blocking open for writing fails while
                // nobody reads. It stays open past the call under test, because a pipe loses its
                // content once both ends are closed.
                reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
                const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                QVERIFY(reader >= 0 && writer >= 0);
                QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
                ::close(writer);
            }
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        // The result is kept and the pipe closed before the comparison, which leaves the function
        // when it fails.
        const bool read = read_json_file(path).has_value();
        if (reader >= 0)
            ::close(reader);
        QCOMPARE(read, readable);
    }
};

QTEST_GUILESS_MAIN(TestJsonFile)
#include "test_json_file.moc"
