#include "../tools/patience.h"

#include "core/themes.h"
#include "widgets/circular_metric.h"

#include <QImage>
#include <QTest>

using namespace zaruza;

namespace {

// Counts its paints, so a test can tell whether a change asked for one.
class CountingMetric : public CircularMetric {
public:
    using CircularMetric::CircularMetric;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CircularMetric::paintEvent(event);
    }
};

}  // namespace

class TestGauge : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void set_value_clamps_data();
    void set_value_clamps();
    void repaints_only_on_change();
    void arc_colour_data();
    void arc_colour();
};

void TestGauge::construction()
{
    CircularMetric gauge("CPU", 150);
    QCOMPARE(gauge.value, 150);  // stored as given until the first setValue
    QCOMPARE(gauge.display_label, QString("CPU"));
    QVERIFY(gauge.colors == &THEMES().light);
    QCOMPARE(gauge.minimumSize(), QSize(65, 65));
    QCOMPARE(gauge.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestGauge::set_value_clamps_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::newRow("over") << 150 << 100;
    QTest::newRow("under") << -5 << 0;
    QTest::newRow("inside") << 62 << 62;
    QTest::newRow("edge") << 100 << 100;
}

void TestGauge::set_value_clamps()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    CircularMetric gauge("CPU", 50);
    gauge.setValue(given);
    QCOMPARE(gauge.value, stored);
}

void TestGauge::repaints_only_on_change()
{
    CountingMetric gauge("RAM", 34);
    gauge.resize(100, 65);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge, test_patience::HANG_MS));
    TRY_VERIFY(gauge.paints > 0);
    // A change repaints through an update request posted to the window: once the posted events
    // and the window-system events queued so far are served, any paint it asked for is done.
    serve_queued_events();

    int before = gauge.paints;
    gauge.setValue(34);
    gauge.setValue(340 / 10);
    serve_queued_events();
    QCOMPARE(gauge.paints, before);

    gauge.setValue(35);
    TRY_VERIFY(gauge.paints > before);

    // Clamping to the value already held is no change either.
    gauge.setValue(100);
    serve_queued_events();
    before = gauge.paints;
    gauge.setValue(250);
    serve_queued_events();
    QCOMPARE(gauge.paints, before);

    // The same table again still repaints.
    gauge.setTheme(THEMES().light);
    TRY_VERIFY(gauge.paints > before);
}

void TestGauge::arc_colour_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("right");  // colour key expected on the ring's right side
    QTest::addColumn<QString>("left");  // and on its left side
    QTest::newRow("storage light") << "Storage"
                                   << "light" << 100 << "storage"
                                   << "storage";
    QTest::newRow("storage dark") << "Storage"
                                  << "dark" << 100 << "storage"
                                  << "storage";
    QTest::newRow("lower-case storage") << "storage"
                                        << "light" << 100 << "ring"
                                        << "ring";
    QTest::newRow("gpu signature") << "GPU"
                                   << "signature" << 100 << "ring"
                                   << "ring";
    QTest::newRow("half runs clockwise") << "CPU"
                                         << "dark" << 50 << "ring"
                                         << "ring_bg";
    QTest::newRow("zero shows track") << "CPU"
                                      << "dark" << 0 << "ring_bg"
                                      << "ring_bg";
    QTest::newRow("clamped under shows track") << "Storage"
                                               << "light" << -5 << "ring_bg"
                                               << "ring_bg";
}

void TestGauge::arc_colour()
{
    QFETCH(QString, label);
    QFETCH(QString, theme);
    QFETCH(int, value);
    QFETCH(QString, right);
    QFETCH(QString, left);
    const ThemeColors& colors = THEMES().at(theme);
    CircularMetric gauge(label, 50);
    gauge.display_label = "Caption";  // the caption plays no part in the colour
    gauge.setTheme(colors);
    gauge.setValue(value);
    gauge.resize(200, 65);
    const QImage image = gauge.grab().toImage();
    // Ring rectangle (72.5, 4, 55, 55), centred across the width: its sides at x 72.5 and 127.5.
    QCOMPARE(image.pixelColor(127, 31), QColor(colors[right]));
    QCOMPARE(image.pixelColor(72, 31), QColor(colors[left]));
}

QTEST_MAIN(TestGauge)
#include "test_gauge.moc"
