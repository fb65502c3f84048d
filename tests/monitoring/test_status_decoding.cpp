/*
 * Feeds raw bytes, as a PowerShell status script might print them, to a decoder and compares the
 * JSON object that comes back. The rows combine encodings, line ends and surrounding noise; the
 * last usable object line gives the result, and an empty object stands for none. The strict
 * decoders are then checked on their own, returning no value for bytes they cannot accept. A final
 * test fixes the script's form and the arguments that carry it.
 */
#include "monitoring/status_probe.h"

#include <QJsonDocument>
#include <QTest>

using namespace zaruza;

namespace {

const QByteArray GOOD = R"({"AntivirusPresent":true,"DiskHealth":["Healthy"],"WheaSevere":0})";

// Writes each 16-bit unit by hand, so surrogate pairs stay in order: '{' (U+007B) becomes 00 7B
// big-endian and 7B 00 little-endian.
QByteArray utf16(const QString& text, bool big_endian, bool bom)
{
    QByteArray out;
    if (bom)
        out += big_endian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        out += big_endian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

}  // namespace

class TestStatusDecoding : public QObject {
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("expected");  // compact JSON; empty for no result

        QTest::newRow("empty") << QByteArray() << QByteArray("{}");
        QTest::newRow("banner, JSON, blank line") << "Windows PowerShell\r\nCopyright\r\n" + GOOD + "\r\n\r\n" << GOOD;
        QTest::newRow("two JSON lines, the later wins") << "{\"WheaSevere\":7}\n" + GOOD + "\n" << GOOD;
        QTest::newRow("broken object after a good one") << GOOD + "\n{not json}\n" << GOOD;
        // A lone CR ends a line too, and the spaces around the object are ignored.
        QTest::newRow("surrounding spaces and CR only") << "banner\r  " + GOOD + "  \rtrailer" << GOOD;
        // The whole line must be one object: the first line is an array, and the second has an x
        // after its object.
        QTest::newRow("a JSON array does not count") << QByteArray("[1,2]\n{\"a\":[1]} x\n") << QByteArray("{}");
        QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + GOOD << GOOD;
        QTest::newRow("UTF-16 little-endian with mark")
            << utf16("banner\r\n" + QString::fromUtf8(GOOD) + "\r\n", false, true) << GOOD;
        QTest::newRow("UTF-16 big-endian with mark") << utf16(QString::fromUtf8(GOOD), true, true) << GOOD;
        QTest::newRow("UTF-16 without mark") << utf16(QString::fromUtf8(GOOD) + "\n", false, false) << GOOD;
        // 0xE0 before a space and 0xE9 before a quote are broken UTF-8 sequences, so the text has
        // to be read as Windows-1252, where they are à and é.
        QTest::newRow("Windows-1252") << QByteArray(
            "Avviso: unit\xE0 non pronta\r\n{\"DiskHealth\":[\"Sant\xE9\"]}\r\n")
                                      << QByteArray(R"({"DiskHealth":["Santé"]})");
        QTest::newRow("no JSON anywhere") << QByteArray("Get-CimInstance : Access denied\r\n") << QByteArray("{}");
        // Windows PowerShell 5.1 writes in the console's OEM code page; a localised warning
        // then holds bytes no whole-output encoding accepts, and only its own line is lost.
        // Code page 850: 0x81 is "ü", 0x94 "ö"; 0x81 has no character in Windows-1252.
        const QByteArray german = "WARNUNG: Modul nicht \x81"
                                  "berpr\x81"
                                  "ft, Gr\x94\xE1"
                                  "e unbekannt.\r\n";
        // The warning's literal is broken after some escapes because a hex escape takes in every
        // hex digit that follows: the b, f and e would otherwise become part of the number.
        QByteArray odd = german + GOOD + "\r\n";
        if (odd.size() % 2 == 0)
            odd.prepend(' ');  // an odd length also rules UTF-16 out
        QTest::newRow("code page 850 warning, then the status, odd length") << odd << GOOD;
        // Code page 866 "ПРЕДУПРЕЖДЕНИЕ": 0x8D, 0x8F and 0x90 have no character in Windows-1252.
        QByteArray russian =
            "\x8F\x90\x85\x84\x93\x8F\x90\x85\x86\x84\x85\x8D\x88\x85: \xAC\xAE\xA4\xE3\xAB\xEC\r\n" + GOOD;
        // This space lands at the end of the object's line, where it is trimmed.
        if (russian.size() % 2 != 0)
            russian.append(' ');  // even: UTF-16 decodes it, to no usable line
        QTest::newRow("code page 866 warning, even length") << russian << GOOD;
        QTest::newRow("status first, then the warning") << GOOD + "\r\n" + german << GOOD;
        QTest::newRow("garbage only") << QByteArray("\x81\x8D\xFF\r\n\x90{\x9D}\n") << QByteArray("{}");
        // Here the bad byte shares the object's line, so the object is lost with it.
        QTest::newRow("undecodable in every encoding") << QByteArray("\x81{\"a\":1}") << QByteArray("{}");
    }

    void decode()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, expected);
        const QJsonObject result = decode_status_output(raw);
        // Parsing and printing both sides makes spacing and key order irrelevant to the
        // comparison.
        QCOMPARE(QJsonDocument(result).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(expected).toJson(QJsonDocument::Compact));
    }

    void strict_decoders()
    {
        // C3 opens a two-byte sequence, but 28 is no continuation byte.
        QVERIFY(!decode_utf8_strict("\xC3\x28"));
        QVERIFY(!decode_utf8_strict("\xED\xA0\x80"));  // an encoded surrogate
        QVERIFY(!decode_utf16_strict(QByteArray("\x41\x00\x42", 3)));
        QVERIFY(!decode_utf16_strict(QByteArray("\x00\xD8\x41\x00", 4)));  // unpaired high surrogate
        QVERIFY(!decode_utf16_strict(QByteArray("\x00\xDC", 2)));  // lone low surrogate
        // The units are D83D and DE00, low byte first: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
        QCOMPARE(decode_utf16_strict(QByteArray("\x3D\xD8\x00\xDE", 4)),
                 std::optional<QString>(QString::fromUtf8("😀")));
        for (const char byte : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
            QVERIFY(!decode_windows1252_strict(QByteArray(1, byte)));
        // In Latin-1 the first two bytes would be control characters, so this tells the two
        // encodings apart.
        QCOMPARE(decode_windows1252_strict("\x80\x9F\xFF"), std::optional<QString>(QString::fromUtf8("€Ÿÿ")));
    }

    void script_is_one_fixed_argument()
    {
        const QString script = QString::fromUtf8(STATUS_SCRIPT);
        QVERIFY(script.startsWith(u'\n') && script.endsWith(u'\n'));
        QVERIFY(!script.contains(u'"') && !script.contains(u'\r') && !script.contains(u'\t'));
        // -Compress keeps the object on one line, which the decoder relies on as it looks for
        // objects line by line.
        QVERIFY(script.contains(u"ConvertTo-Json -Compress -Depth 4"));
        // -Command takes everything after it as script text, so it has to stand right before the
        // script, at the end.
        QCOMPARE(status_probe_arguments(),
                 QStringList({"-NoLogo", "-NoProfile", "-NonInteractive", "-Command", script}));
    }
};

QTEST_GUILESS_MAIN(TestStatusDecoding)
#include "test_status_decoding.moc"
