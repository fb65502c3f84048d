#pragma once

// What a widget draws as text, read back from a rendering of it: every run of glyphs its
// painting hands to the paint engine, with the box it is drawn in. Qt draws each run of one
// direction separately, so the runs' places give the order a reader sees.

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace drawn_text {

struct Run {
    QRectF box;  // in the widget's own coordinates
    double baseline = 0;
    QString text;  // in reading (logical) order
    bool right_to_left = false;
};

// Records the text runs and draws nothing else.
class RunRecorder : public QPaintEngine {
public:
    RunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<Run> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        runs.append({m_transform.mapRect(box), m_transform.map(p).y(), item.text(),
                     bool(item.renderFlags() & QTextItem::RightToLeft)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<Run> runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RunRecorder m_engine;
};

// The text runs the widget draws, as it is shown now.
inline QList<Run> runs_of(QWidget* widget)
{
    RecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.runs();
}

// The drawn lines from top to bottom, each as a reader sees it from left to right: the runs
// of one line ordered by place, a right-to-left run's characters turned round. Characters
// that draw nothing (direction marks, zero-width spaces) are left out.
inline QStringList lines_left_to_right(const QList<Run>& runs)
{
    std::map<long, QList<Run>> by_line;
    for (const Run& run : runs)
        by_line[std::lround(run.baseline)].append(run);
    QStringList lines;
    for (auto& [y, line] : by_line) {
        std::sort(line.begin(), line.end(), [](const Run& a, const Run& b) { return a.box.left() < b.box.left(); });
        QString shown;
        for (const Run& run : line) {
            QString text;
            for (const QChar c : run.text) {
                if (c.category() != QChar::Other_Format)
                    text += c;
            }
            if (run.right_to_left)
                std::reverse(text.begin(), text.end());
            shown += text;
        }
        lines << shown;
    }
    return lines;
}

}  // namespace drawn_text
