/*
 * Runs the SVG icon functions from plain text to finished picture: recolouring a string, reading a
 * file's bytes, rendering pixmaps and icons, and composing the language faces. Apart from the
 * table over the shipped assets, the tests write small SVGs into a fresh temporary folder and ask
 * for the results by path. Rendered pictures are cached by path, so a new folder also keeps one
 * test's entries from answering another. Results are judged by sampled pixels, sizes and QPixmap
 * cache keys, where an equal key means the same shared image and a different one a separate
 * rendering.
 */
#include "core/icons.h"
#include "core/paths.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

using namespace zaruza;

namespace {

// Truncating lets a test call this again on the same name to replace a file's content, which the
// caching tests depend on. If the file cannot be opened the result is a null path.
QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    // Leaving the function destroys the QFile, which flushes and closes it, so the bytes are on
    // disk before a caller reads the path.
    return path;
}

// The fill is pasted in as given: "#000000" makes a recolourable square, another colour one that
// recolouring leaves alone. The rect covers the whole view box, so a sample at the centre hits the
// fill at any size.
QByteArray square_svg(const char* fill)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" "
                      "height=\"10\" fill=\"")
        + fill + "\"/></svg>";
}

QByteArray flag_svg(const char* fill)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 16\"><rect width=\"24\" "
                      "height=\"16\" fill=\"")
        + fill + "\"/></svg>";
}

// A point outside the picture gives an invalid QColor, so a pixmap that is null or too small fails
// the comparison.
QColor pixel(const QPixmap& pixmap, int x, int y) { return pixmap.toImage().pixelColor(x, y); }

bool has_visible_pixel(const QPixmap& pixmap)
{
    // A null pixmap converts to an image of height 0, so the loops never run and the answer is
    // false.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

}  // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    // The rows whose svg tag carries fill="none" look at replacement alone: without that attribute
    // a fill would also be inserted into the tag and blur the result.
    void recolouring_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("expected");

        const QString c = QStringLiteral("#ABCDEF");
        QTest::newRow("no colour: untouched")
            << "<svg><rect fill=\"#000000\"/></svg>" << QString() << "<svg><rect fill=\"#000000\"/></svg>";
        QTest::newRow("empty colour: untouched") << "<svg><rect/></svg>" << QString("") << "<svg><rect/></svg>";
        QTest::newRow("black on a shape") << "<svg fill=\"none\"><rect fill=\"#000000\"/></svg>" << c
                                          << "<svg fill=\"none\"><rect fill=\"#ABCDEF\"/></svg>";
        QTest::newRow("currentColor in capitals") << "<svg fill=\"none\"><path stroke=\"CURRENTCOLOR\"/></svg>" << c
                                                  << "<svg fill=\"none\"><path stroke=\"#ABCDEF\"/></svg>";
        QTest::newRow("currentColor mixed case")
            << "<svg fill=\"none\"><path stroke=\"CurrentColor\" fill=\"currentcolor\"/></svg>" << c
            << "<svg fill=\"none\"><path stroke=\"#ABCDEF\" fill=\"#ABCDEF\"/></svg>";
        QTest::newRow("other forms of black stay")
            << "<svg fill=\"none\"><path fill=\"#000\" stroke=\"black\" color=\"rgb(0,0,0)\"/></svg>" << c
            << "<svg fill=\"none\"><path fill=\"#000\" stroke=\"black\" color=\"rgb(0,0,0)\"/></svg>";
        // The match is on plain text, so the first seven characters are replaced and the two alpha
        // digits stay: #0000001A becomes #ABCDEF1A.
        QTest::newRow("longer hex value") << "<svg fill=\"none\"><rect fill=\"#0000001A\"/></svg>" << c
                                          << "<svg fill=\"none\"><rect fill=\"#ABCDEF1A\"/></svg>";
        // The replaced black already counts as the tag's fill. A second fill attribute would make
        // the XML invalid.
        QTest::newRow("black fill on svg: one fill") << "<svg viewBox=\"0 0 1 1\" fill=\"#000000\"><rect/></svg>" << c
                                                     << "<svg viewBox=\"0 0 1 1\" fill=\"#ABCDEF\"><rect/></svg>";
        QTest::newRow("no fill: inserted first") << "<svg viewBox=\"0 0 4 4\"><rect/></svg>" << c
                                                 << "<svg fill=\"#ABCDEF\" viewBox=\"0 0 4 4\"><rect/></svg>";
        // This row and the next two fix what counts as an existing fill: the letters "fill",
        // optional spaces, then an equals sign. So fill-rule does not count, while data-fill does.
        QTest::newRow("fill-rule only: inserted") << "<svg fill-rule=\"evenodd\"><rect/></svg>" << c
                                                  << "<svg fill=\"#ABCDEF\" fill-rule=\"evenodd\"><rect/></svg>";
        QTest::newRow("fill with spaces counts")
            << "<svg fill = \"none\"><rect/></svg>" << c << "<svg fill = \"none\"><rect/></svg>";
        QTest::newRow("prefixed fill counts")
            << "<svg data-fill=\"x\"><rect/></svg>" << c << "<svg data-fill=\"x\"><rect/></svg>";
        QTest::newRow("fill on a later tag only")
            << "<svg><g fill=\"red\"/></svg>" << c << "<svg fill=\"#ABCDEF\"><g fill=\"red\"/></svg>";
        QTest::newRow("own colour kept") << "<svg><rect fill=\"#FF0000\"/></svg>" << c
                                         << "<svg fill=\"#ABCDEF\"><rect fill=\"#FF0000\"/></svg>";
        // The tag is found whatever its case but written back in lower case, and the closing tag
        // is not touched.
        QTest::newRow("capital tag written lower case")
            << "<SVG width=\"1\"></SVG>" << c << "<svg fill=\"#ABCDEF\" width=\"1\"></SVG>";
        QTest::newRow("first svg tag only")
            << "<svg><svg></svg></svg>" << c << "<svg fill=\"#ABCDEF\"><svg></svg></svg>";
        // In a regular expression's replacement text \1 would stand for a captured group; here it
        // must arrive unchanged, both in the replaced value and in the inserted fill.
        QTest::newRow("colour inserted literally") << "<svg><rect fill=\"#000000\"/></svg>" << QString("\\1$0")
                                                   << "<svg fill=\"\\1$0\"><rect fill=\"\\1$0\"/></svg>";
    }

    // Each row runs twice, on the string and through a file, so svg_bytes must give the UTF-8 form
    // of what recolor_svg returns.
    void recolouring()
    {
        QFETCH(QString, svg);
        QFETCH(QString, color);
        QFETCH(QString, expected);
        QCOMPARE(recolor_svg(svg, color), expected);

        QTemporaryDir dir;
        const QString path = write_file(dir, "icon.svg", svg.toUtf8());
        QCOMPARE(svg_bytes(path, color), expected.toUtf8());
    }

    void bytes_kept_exactly_without_colour()
    {
        QTemporaryDir dir;
        // A byte-order mark, a two-byte and a three-byte character: decoding and encoding again
        // could lose the mark, so equality here shows the bytes pass through as they are.
        const QByteArray raw = "\xEF\xBB\xBF<svg><text>\xC3\xA9\xE2\x9C\x93</text></svg>";
        QCOMPARE(svg_bytes(write_file(dir, "bom.svg", raw)), raw);
        const QByteArray empty = svg_bytes(write_file(dir, "empty.svg", QByteArray()));
        // Null means the read failed, while a readable file of zero bytes gives an empty array
        // that is not null.
        QVERIFY(!empty.isNull());
        QVERIFY(empty.isEmpty());
    }

    void unreadable_files_fail_without_caching_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A null content tells the test to create no file. The other rows break UTF-8 in two ways:
        // FF and FE never occur in it, and C3 announces a second byte that does not follow.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not utf-8") << QByteArray("<svg>\xFF\xFE</svg>");
        QTest::newRow("cut-off utf-8 sequence") << QByteArray("<svg/>\xC3");
    }

    void unreadable_files_fail_without_caching()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("late.svg");
        if (!content.isNull())
            write_file(dir, "late.svg", content);

        // One warning naming the file, however often it is asked for.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path)));
        // ignoreMessage absorbs a single matching message and this line fails the test on a
        // further one, so the six calls below may warn once between them. The warning must also
        // come, since an expected message that stays away fails the test too.
        QTest::failOnWarning(QRegularExpression("."));
        QVERIFY(svg_bytes(path, "#123456").isNull());
        QVERIFY(svg_pixmap(path, 16, "#123456").isNull());
        QVERIFY(svg_icon(path, "#123456").isNull());
        // Without a colour the bytes would be returned unaltered, yet the text must still be valid
        // UTF-8.
        QVERIFY(svg_bytes(path).isNull());
        QVERIFY(language_pixmap(path).isNull());
        QVERIFY(language_action_icon(path).isNull());

        // Nothing was cached: once the file is good, every level succeeds.
        write_file(dir, "late.svg", square_svg("#000000"));
        QVERIFY(!svg_bytes(path, "#123456").isNull());
        QCOMPARE(pixel(svg_pixmap(path, 16, "#123456"), 8, 8), QColor("#123456"));
        QVERIFY(!svg_icon(path, "#123456").isNull());
        QVERIFY(!language_pixmap(path).isNull());
        QVERIFY(!language_action_icon(path).isNull());
    }

    void pixmap_colour_size_and_cache()
    {
        QTemporaryDir dir;
        const QString path = write_file(dir, "square.svg", square_svg("#000000"));
        // This square names no colour at all, so it can turn green only through the fill inserted
        // on the svg tag, while the other one relies on the replacement of black.
        const QString inherits = write_file(
            dir, "inherits.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 2\"><rect width=\"2\" height=\"2\"/></svg>");

        const QPixmap p24 = svg_pixmap(path, 24, "#3366CC");
        QCOMPARE(p24.size(), QSize(24, 24));
        QCOMPARE(p24.devicePixelRatio(), 1.0);
        QCOMPARE(pixel(p24, 12, 12), QColor("#3366CC"));
        QCOMPARE(pixel(svg_pixmap(inherits, 20, "#4CFB77"), 10, 10), QColor("#4CFB77"));

        const QPixmap p32 = svg_pixmap(path, 32, "#3366CC");
        QCOMPARE(p32.size(), QSize(32, 32));
        QVERIFY(p24.cacheKey() != p32.cacheKey());
        QCOMPARE(svg_pixmap(path, 24, "#3366CC").cacheKey(), p24.cacheKey());  // shared cached image
        QCOMPARE(svg_icon(path, "#3366CC").availableSizes(), QList<QSize>{QSize(32, 32)});

        // A changed file keeps its cached rendering.
        write_file(dir, "square.svg", square_svg("#FF0000"));
        QCOMPARE(pixel(svg_pixmap(path, 24, "#3366CC"), 12, 12), QColor("#3366CC"));
        // Asking without a colour is a different cache entry from the one above, so the file is
        // read again and shows its new red.
        QCOMPARE(pixel(svg_pixmap(path, 24), 12, 12), QColor("#FF0000"));
    }

    void language_face_and_menu_icon()
    {
        QTemporaryDir dir;
        // Black is the value recolouring would replace, so a face that went through it would show
        // at the sampled point.
        const QString path = write_file(dir, "flag.svg", flag_svg("#000000"));

        const QPixmap face = language_pixmap(path);
        QCOMPARE(face.size(), QSize(50, 30));
        QCOMPARE(pixel(face, 18, 14), QColor("#000000"));  // flags are never recoloured
        QCOMPARE(pixel(face, 40, 13), QColor("#53657A"));
        QCOMPARE(pixel(face, 3, 3).alpha(), 0);
        QCOMPARE(pixel(face, 7, 7).alpha() < 255, true);  // rounded corner

        const QPixmap item = language_action_icon(path).pixmap(28, 20);
        QCOMPARE(item.size(), QSize(28, 20));
        QCOMPARE(pixel(item, 14, 10), QColor("#000000"));
        // The flag is set in from the left edge instead of being stretched over the full 28
        // pixels.
        QCOMPARE(pixel(item, 1, 10).alpha(), 0);

        // The text is valid UTF-8, so reading succeeds and only the drawing comes out empty. The
        // face is still built, with its mark at (40, 13), whereas an unreadable file gives a null
        // pixmap.
        const QPixmap broken = language_pixmap(write_file(dir, "broken.svg", "this is no svg"));
        QCOMPARE(broken.size(), QSize(50, 30));
        QCOMPARE(pixel(broken, 18, 14).alpha(), 0);
        QCOMPARE(pixel(broken, 40, 13), QColor("#53657A"));
        QVERIFY(!has_visible_pixel(language_action_icon(dir.filePath("broken.svg")).pixmap(28, 20)));
    }

    // Hits and misses show in the cache key: a cached face returns the key noted in the first
    // round, a newly rendered one does not.
    void seven_flags_through_six_entries()
    {
        QTemporaryDir dir;
        const char* colours[7] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF", "#FF00FF", "#808080"};
        QStringList paths;
        for (int i = 0; i < 7; ++i)
            paths << write_file(dir, QString("f%1.svg").arg(i), flag_svg(colours[i]));
        QList<qint64> first;
        for (int i = 0; i < 7; ++i) {
            const QPixmap face = language_pixmap(paths[i]);
            QCOMPARE(pixel(face, 18, 14), QColor(colours[i]));
            first << face.cacheKey();
        }
        // Six entries: flags 1..6 are cached, flag 0 was dropped when flag 6 came in.
        QCOMPARE(language_pixmap(paths[6]).cacheKey(), first[6]);
        QCOMPARE(language_pixmap(paths[2]).cacheKey(), first[2]);
        // From oldest to newest the cache now holds 1, 3, 4, 5, 6, 2, because the two lookups
        // above moved 6 and 2 to the end. Flag 0 pushes out 1, and asking for 1 below then pushes
        // out 3, so 6 is still there at the end.
        const QPixmap again = language_pixmap(paths[0]);
        QVERIFY(again.cacheKey() != first[0]);
        QCOMPARE(pixel(again, 18, 14), QColor(colours[0]));
        // Flag 1 was the least recently used when flag 0 came back.
        QVERIFY(language_pixmap(paths[1]).cacheKey() != first[1]);
        QCOMPARE(language_pixmap(paths[6]).cacheKey(), first[6]);
    }

    void shipped_assets_render_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList icons{"home",     "cleaner",  "boost",    "debloat", "process",  "gaming",   "settings",
                                "about",    "heart",    "health",   "play",    "sun",      "moon",     "lightning",
                                "arrow",    "minimize", "maximize", "close",   "flag_ita", "flag_eng", "flag_spa",
                                "flag_fra", "flag_deu", "flag_ara", "flag_rus"};
        for (const QString& name : icons)
            QTest::newRow(qPrintable(name)) << icon_path(name + ".svg");
        QTest::newRow("logo") << paths().LOGO;
        QTest::newRow("wordmark") << paths().WORDMARK;
    }

    // The three checks follow the stages of the work, so a failure tells whether the file could
    // not be read, did not parse or drew nothing.
    void shipped_assets_render()
    {
        QFETCH(QString, path);
        const QByteArray svg = svg_bytes(path, "#425A7C");
        QVERIFY2(!svg.isNull(), qPrintable(path));
        QVERIFY(QSvgRenderer(svg).isValid());
        QVERIFY(has_visible_pixel(svg_pixmap(path, 24, "#425A7C")));
    }
};

// QPixmap needs a GUI application object, which this macro creates and the guiless one does not.
QTEST_MAIN(TestIcons)
#include "test_icons.moc"
