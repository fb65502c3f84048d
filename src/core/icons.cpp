/*
 * Turns SVG files into recoloured bytes, pixmaps and icons through a chain of caches: an icon is
 * built from a pixmap, a pixmap from the recoloured bytes, and the bytes from the file. The two
 * flag functions join that chain at the bytes, ask for no colour and paint into a rounded
 * rectangle. A failed read travels up as a null value that no cache stores, so the next call tries
 * the file again. The caches and the set of given warnings are function statics without a lock,
 * and some hold pixmaps, so the functions that use them belong on the GUI thread.
 */
#include "core/icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QtDebug>

#include <list>
#include <optional>
#include <utility>

namespace zaruza {
namespace {

// A small least-recently-used cache: a hit moves its entry to the front, a store into a
// full cache drops the entry at the back. Values are Qt implicitly shared types, so every
// caller of one key gets the same image data.
template <typename T>
class LruCache {
public:
    explicit LruCache(int capacity) : m_capacity(capacity) {}

    std::optional<T> find(const QString& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        // splice relinks the node without moving or copying it, so the iterators kept in m_index
        // stay valid. The hit is the front entry from here on, which the next line relies on.
        m_order.splice(m_order.begin(), m_order, it.value());
        return m_order.front().second;
    }

    void store(const QString& key, const T& value)
    {
        const auto it = m_index.find(key);
        if (it != m_index.end()) {
            it.value()->second = value;
            m_order.splice(m_order.begin(), m_order, it.value());
            return;
        }
        // The index entry goes first because its key is read from the node that pop_back destroys.
        // With a capacity of 6, storing a seventh distinct key drops the one unused for longest.
        if (int(m_order.size()) >= m_capacity && !m_order.empty()) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
        m_order.emplace_front(key, value);
        m_index.insert(key, m_order.begin());
    }

private:
    using Entry = std::pair<QString, T>;
    int m_capacity;
    // Most recently used entry first. Each node has exactly one entry in m_index pointing at it,
    // so the two must change together.
    std::list<Entry> m_order;
    QHash<QString, typename std::list<Entry>::iterator> m_index;
};

LruCache<QByteArray>& bytes_cache()
{
    static LruCache<QByteArray> c(128);
    return c;
}
LruCache<QPixmap>& pixmap_cache()
{
    static LruCache<QPixmap> c(128);
    return c;
}
LruCache<QIcon>& icon_cache()
{
    static LruCache<QIcon> c(128);
    return c;
}
// Keyed by path alone, like the icon cache below, because flag pictures have one fixed size and no
// colour.
LruCache<QPixmap>& language_pixmap_cache()
{
    static LruCache<QPixmap> c(6);
    return c;
}
LruCache<QIcon>& language_icon_cache()
{
    static LruCache<QIcon> c(6);
    return c;
}

// A null and an empty colour both mean "no recolouring", so they may share one key.
QString key_of(const QString& path, const QString& color, int size = -1)
{
    // The separator keeps the parts apart: path "a" with colour "bc" and path "ab" with colour "c"
    // get different keys. Callers without a size leave it at -1, which svg_pixmap cannot produce
    // since it refuses sizes below 1.
    return path + QChar(0x1F) + color + QChar(0x1F) + QString::number(size);
}

// One warning per file and reason, so a widget that repaints with a broken asset does not
// flood stderr.
void warn_once(const QString& path, const QString& reason)
{
    static QSet<QString> warned;
    const QString key = path + QChar(0x1F) + reason;
    if (warned.contains(key))
        return;
    warned.insert(key);
    qWarning().noquote() << "Cannot load SVG asset" << path << "-" << reason;
}

std::optional<QString> read_utf8_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn_once(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray raw = file.readAll();
    // readAll has no failure value and returns whatever it got, so only the error state tells a
    // complete read from a broken one.
    if (file.error() != QFileDevice::NoError) {
        warn_once(path, file.errorString());
        return std::nullopt;
    }
    // Strict: any invalid or truncated sequence fails; a byte-order mark stays in the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() returns a lazy proxy and the assignment to a QString runs the conversion, so
    // hasError() means something only after this line.
    QString text = decoder.decode(raw);
    if (decoder.hasError()) {
        warn_once(path, QStringLiteral("not valid UTF-8"));
        return std::nullopt;
    }
    return text;
}

// Draws the SVG over the whole of rect with its corners rounded off. The save and restore confine
// the clip to the flag; otherwise the chevron that language_pixmap paints afterwards, outside
// rect, would be cut away.
void render_flag(QPainter& painter, const QByteArray& svg, const QRectF& rect)
{
    QPainterPath clip;
    clip.addRoundedRect(rect, 2.5, 2.5);
    painter.save();
    painter.setClipPath(clip);
    QSvgRenderer renderer(svg);
    renderer.render(&painter, rect);
    painter.restore();
}

// QString::replace(QRegularExpression, ...) reads a backslash and digit in the replacement as a capture;
// the colour must go in exactly as given.
QString replace_all_literally(const QString& text, const QRegularExpression& re, const QString& replacement)
{
    QString out;
    // End of the previous match; the text from here to the next match is copied unchanged. For
    // "a#000000b" and "red", "a" and "red" are appended, this becomes 8, and the tail "b" follows
    // after the loop.
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

// Replaces two spellings, #000000 and currentColor, in any letter case, then adds a fill to the
// first svg tag if no svg tag has one. Shapes that name no fill then inherit the colour instead of
// SVG's default black. With "red", a tag reading svg width="8" becomes svg fill="red" width="8".
QString recolor_svg(const QString& svg_text, const QString& color)
{
    if (color.isEmpty())
        return svg_text;
    static const QRegularExpression black(QStringLiteral("#000000"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression current(QStringLiteral("currentColor"), QRegularExpression::CaseInsensitiveOption);
    // The search cannot pass the closing bracket of the svg tag, so a fill on a shape inside does
    // not count, nor does fill-opacity. A fill that is present, even "none", keeps the root tag as
    // it is.
    static const QRegularExpression has_fill(QStringLiteral(R"(<svg\b[^>]*\bfill\s*=)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression svg_tag(QStringLiteral(R"(<svg\b)"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);

    QString text = svg_text;
    text = replace_all_literally(text, black, color);
    text = replace_all_literally(text, current, color);
    if (!has_fill.match(text).hasMatch()) {
        const QRegularExpressionMatch first = svg_tag.match(text);
        if (first.hasMatch())
            text.replace(first.capturedStart(), first.capturedLength(),
                         QStringLiteral("<svg fill=\"") + color + QLatin1Char('"'));
    }
    return text;
}

QByteArray svg_bytes(const QString& path, const QString& color)
{
    const QString key = key_of(path, color);
    if (auto hit = bytes_cache().find(key))
        return *hit;
    const std::optional<QString> text = read_utf8_text(path);
    if (!text)
        return QByteArray();
    QByteArray result = recolor_svg(*text, color).toUtf8();
    if (result.isNull())
        result = QByteArray("");  // an empty file still succeeds; null is kept for failures
    bytes_cache().store(key, result);
    return result;
}

QPixmap svg_pixmap(const QString& path, int size, const QString& color)
{
    if (size <= 0)
        return QPixmap();
    const QString key = key_of(path, color, size);
    if (auto hit = pixmap_cache().find(key))
        return *hit;
    // Going through the byte cache means that one file wanted in several sizes is read and
    // recoloured once, as long as its entry stays cached.
    const QByteArray svg = svg_bytes(path, color);
    if (svg.isNull())
        return QPixmap();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache and
        // returned, so both share the finished image. An empty file arrives here as non-null
        // bytes, draws nothing and leaves a transparent pixmap, which is cached too.
        QPainter painter(&pixmap);
        QSvgRenderer renderer(svg);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    pixmap_cache().store(key, pixmap);
    return pixmap;
}

QIcon svg_icon(const QString& path, const QString& color)
{
    const QString key = key_of(path, color);
    if (auto hit = icon_cache().find(key))
        return *hit;
    // The icon holds this one picture; Qt shrinks it for smaller requests but does not enlarge it
    // for bigger ones.
    const QPixmap pixmap = svg_pixmap(path, 32, color);
    if (pixmap.isNull())
        return QIcon();
    const QIcon icon(pixmap);
    icon_cache().store(key, icon);
    return icon;
}

QPixmap language_pixmap(const QString& path)
{
    if (auto hit = language_pixmap_cache().find(path))
        return *hit;
    const QByteArray svg = svg_bytes(path);
    if (svg.isNull())
        return QPixmap();
    QPixmap pixmap(50, 30);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Covers x 7 to 30 and y 7 to 22, which leaves the right side of the face free for the
        // chevron.
        render_flag(painter, svg, QRectF(7, 7, 23, 15));
        const QColor chevron(QStringLiteral("#53657A"));
        painter.setPen(QPen(chevron, 1.5));
        painter.setBrush(chevron);
        // Points down: the base runs from x 37 to 43 at y 12, and the tip sits midway at x 40, y
        // 16.
        const QPointF triangle[3] = {QPointF(37, 12), QPointF(43, 12), QPointF(40, 16)};
        painter.drawPolygon(triangle, 3);
    }
    language_pixmap_cache().store(path, pixmap);
    return pixmap;
}

QIcon language_action_icon(const QString& path)
{
    if (auto hit = language_icon_cache().find(path))
        return *hit;
    const QByteArray svg = svg_bytes(path);
    if (svg.isNull())
        return QIcon();
    QPixmap pixmap(28, 20);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves a margin of 2 on each side: 2 + 24 + 2 = 28 across and 2 + 16 + 2 = 20 down.
        render_flag(painter, svg, QRectF(2, 2, 24, 16));
    }
    const QIcon icon(pixmap);
    language_icon_cache().store(path, icon);
    return icon;
}

}  // namespace zaruza
