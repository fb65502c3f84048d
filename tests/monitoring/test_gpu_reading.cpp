/*
 * Tests how GpuReading finds a load figure: performance counters first, then the vendor library
 * when they give nothing usable. A Rig joins a reading to fake counters, a fake library and a
 * clock moved by hand; a test edits the fakes, takes a reading, then checks the value and the call
 * counts. Counters are rebuilt after 30 s and a failed library is retried after 60 s, so several
 * tests step the clock to just before such a limit and then onto it. Calling the two halves
 * directly keeps the fallback from hiding a missing counter value.
 */
#include "monitoring/gpu_reading.h"

#include "platform/clock.h"

#include <QTest>

#include <map>
#include <set>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

struct ManualClock : Clock {
    double t = 1000.0;
    double monotonic() const override { return t; }
    double perfCounter() const override { return t; }
    double wallClock() const override { return t; }
};

// What the fake counters do and what was asked of them.
struct CounterScript {
    std::vector<std::string> names{"engine_a", "engine_b"};
    std::string failStep;  // "open", "enumerate", "path", "add", "first collect", "collect"
    std::map<std::string, double> values;  // by counter path; a missing path cannot be read
    // attempts includes openings that fail, opened only those that succeed; closed rises once per
    // query, whether by close or by destruction.
    int attempts = 0, opened = 0, closed = 0, collects = 0;
    std::vector<std::string> added;
};

// Writes its counts into the script by reference, so the FakeCounters that owns the script must
// outlive the query.
struct FakeQuery : PerfQuery {
    explicit FakeQuery(CounterScript& s) : script(s) {}
    ~FakeQuery() override
    {
        // Counts a query dropped without close; after a successful close open is false and nothing
        // is added twice.
        if (open)
            ++script.closed;
    }
    Result<CounterHandle> addCounter(const std::string& path) override
    {
        if (script.failStep == "add")
            return Error::osError("refused");
        paths.push_back(path);
        script.added.push_back(path);
        // The handle is the index into paths, 0 for the first counter. A refused path is not
        // stored, so handles stay without gaps.
        return paths.size() - 1;
    }
    Status collect() override
    {
        ++script.collects;
        // collects runs on across queries, so "first collect" fails only the first collection of
        // the whole test, not the first of each query.
        const bool first = script.collects == 1;
        if (script.failStep == "collect" || (first && script.failStep == "first collect"))
            return Error::osError("no data");
        return okStatus();
    }
    Result<double> formattedDouble(CounterHandle counter) override
    {
        // A missing value is an ordinary error result, but a handle this query never gave out
        // makes at throw.
        const auto it = script.values.find(paths.at(counter));
        if (it == script.values.end())
            return Error::osError("invalid data");
        return it->second;
    }
    Status close() override
    {
        if (!open)
            return Error::invalidArgument("closed twice");
        open = false;
        ++script.closed;
        return okStatus();
    }
    CounterScript& script;
    std::vector<std::string> paths;
    bool open = true;
};

struct FakeCounters : PerfCounters {
    CounterScript script;
    Result<std::unique_ptr<PerfQuery>> openQuery() override
    {
        ++script.attempts;
        if (script.failStep == "open")
            return Error::osError("no query");
        ++script.opened;
        return std::unique_ptr<PerfQuery>(std::make_unique<FakeQuery>(script));
    }
    Result<std::vector<std::string>> instances(const std::string& object) override
    {
        if (script.failStep == "enumerate" || object != kGpuEngineObject)
            return Error::notFound("no object");
        return script.names;
    }
    Result<std::string> makeCounterPath(const std::string& object, const std::string& instance, unsigned index,
                                        const std::string& counter) override
    {
        if (script.failStep == "path")
            return Error::invalidArgument("bad path");
        return formatCounterPath(object, instance, index, counter);
    }
};

// Each call is counted before its outcome is chosen, so failed loads and inits show up in the
// totals too.
struct FakeLibrary : GpuVendorLibrary {
    bool present = true, initFails = false, countFails = false;
    std::vector<double> devices{40.0};
    int unreadable = -1;  // a device whose load cannot be read
    int loads = 0, inits = 0, shutdowns = 0;
    Status load() override
    {
        ++loads;
        return present ? okStatus() : Status(Error::unavailable("not installed"));
    }
    Status init() override
    {
        ++inits;
        return initFails ? Status(Error::osError("init")) : okStatus();
    }
    Result<unsigned> deviceCount() override
    {
        if (countFails)
            return Error::osError("count");
        return static_cast<unsigned>(devices.size());
    }
    Result<double> gpuUtilization(unsigned device) override
    {
        // The default of -1 matches no device, so all of them can be read until a test names one.
        if (int(device) == unreadable)
            return Error::osError("device lost");
        return devices.at(device);
    }
    Status shutdown() override
    {
        ++shutdowns;
        return okStatus();
    }
};

// Builds a path the same way as makeCounterPath does, so values keyed with it are found by
// formattedDouble.
std::string path(const std::string& instance, unsigned index)
{
    return formatCounterPath(kGpuEngineObject, instance, index, kUtilizationCounter);
}

struct Rig {
    std::shared_ptr<FakeCounters> counters = std::make_shared<FakeCounters>();
    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared last because it is built from the three fakes above; it is also destroyed first,
    // while they still exist.
    GpuReading reading{counters, library, clock};
    CounterScript& script() { return counters->script; }
};

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the one
// it is named after. Every test or row builds its own Rig, so no counts carry over.
class TestGpuReading : public QObject {
    Q_OBJECT

private slots:
    void counters_made_per_occurrence()
    {
        Rig rig;
        // The index counts repeats of a name, not list positions: eng_3D at positions 0, 2 and 3
        // gets 0, 1 and 2. Index 1 has no value and eng_copy is negative, so both are passed over
        // and the largest of 12.0 and 97.5 is returned.
        rig.script().names = {"eng_3D", "eng_copy", "eng_3D", "eng_3D"};
        rig.script().values = {{path("eng_3D", 0), 12.0}, {path("eng_3D", 2), 97.5}, {path("eng_copy", 0), -1.0}};
        QCOMPARE(rig.reading.gpu_percent(), std::optional<double>(97.5));
        QCOMPARE(
            rig.script().added,
            (std::vector<std::string>{path("eng_3D", 0), path("eng_copy", 0), path("eng_3D", 1), path("eng_3D", 2)}));
        QCOMPARE(rig.script().collects, 2);  // one when built, one for the reading
        QCOMPARE(rig.library->loads, 0);
    }

    void failed_build_waits_for_the_interval_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("closedAfterFirst");
        // Nothing exists to close when opening fails. The other rows fail after the query was
        // opened, so it must be closed once.
        QTest::newRow("query cannot open") << "open" << 0;
        QTest::newRow("enumeration fails") << "enumerate" << 1;
        QTest::newRow("no instances") << "" << 1;
        QTest::newRow("path cannot be made") << "path" << 1;
        QTest::newRow("no counter added") << "add" << 1;
        QTest::newRow("first collection fails") << "first collect" << 1;
    }
    void failed_build_waits_for_the_interval()
    {
        QFETCH(QString, step);
        QFETCH(int, closedAfterFirst);
        Rig rig;
        rig.script().failStep = step.toStdString();
        // An empty step makes no call fail; the empty list alone must stop the build.
        if (step.isEmpty())
            rig.script().names.clear();
        rig.clock->t = 5.0;  // a young clock still builds at the first reading
        QCOMPARE(rig.reading._gpu_percent_windows(), std::optional<double>());
        QVERIFY(!rig.reading.counters_open());
        QCOMPARE(rig.script().closed, closedAfterFirst);
        // This is 0 in the row where opening fails and 1 in the others, so the last check is
        // relative to it.
        const int opened = rig.script().opened;
        QCOMPARE(rig.script().attempts, 1);

        // The failed attempt at 5.0 starts the interval: 29.9 s have passed here, and exactly 30 s
        // at 35.0, which is enough for a new attempt.
        rig.clock->t = 34.9;
        QCOMPARE(rig.reading._gpu_percent_windows(), std::optional<double>());
        QCOMPARE(rig.script().attempts, 1);  // no new attempt inside 30 s

        rig.script().failStep.clear();
        rig.script().names = {"e"};
        rig.script().values = {{path("e", 0), 55.0}};
        rig.clock->t = 35.0;
        QCOMPARE(rig.reading._gpu_percent_windows(), std::optional<double>(55.0));
        QCOMPARE(rig.script().opened, opened + 1);
    }

    // QVERIFY on the optional only asks that a value came back. The set is reused 29.9 s after its
    // build and replaced once the clock has moved 30 s.
    void rebuild_every_30_seconds()
    {
        Rig rig;
        rig.script().values = {{path("engine_a", 0), 10.0}};
        QVERIFY(rig.reading._gpu_percent_windows());
        rig.clock->t += 29.9;
        QVERIFY(rig.reading._gpu_percent_windows());
        QCOMPARE(rig.script().opened, 1);
        rig.clock->t += 0.1;
        QVERIFY(rig.reading._gpu_percent_windows());
        QCOMPARE(rig.script().opened, 2);
        QCOMPARE(rig.script().closed, 1);  // the old query closed before the new one
    }

    void failed_collection_closes_the_set()
    {
        Rig rig;
        rig.script().values = {{path("engine_a", 0), 10.0}};
        QVERIFY(rig.reading._gpu_percent_windows());
        // Set after the first reading, so the build succeeds and it is a later collection on the
        // open set that fails.
        rig.script().failStep = "collect";
        rig.clock->t += 5;
        QCOMPARE(rig.reading._gpu_percent_windows(), std::optional<double>());
        QVERIFY(!rig.reading.counters_open());
        QCOMPARE(rig.script().closed, 1);
        rig.script().failStep.clear();
        // The interval runs from the build, not from the failure: 5 + 25 reaches 30 s, though only
        // 25 s have passed since the set was closed.
        rig.clock->t += 25;  // 30 s after the last build
        QVERIFY(rig.reading._gpu_percent_windows());
    }

    void unreadable_counters_fall_back_to_the_library_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");  // what each counter gives when readable
        QTest::newRow("no value at all") << false << 0.0;
        QTest::newRow("negative") << true << -1.0;
        // NaN needs its own row because it compares false with everything, so a test for negative
        // values alone would not catch it.
        QTest::newRow("not a number") << true << qQNaN();
    }
    void unreadable_counters_fall_back_to_the_library()
    {
        QFETCH(bool, readable);
        QFETCH(double, value);
        Rig rig;
        if (readable)
            rig.script().values = {{path("engine_a", 0), value}, {path("engine_b", 0), value}};
        // The larger load is on the second device, so taking just the first would give 30.0 and
        // fail.
        rig.library->devices = {30.0, 64.0};
        QCOMPARE(rig.reading.gpu_percent(), std::optional<double>(64.0));
        // Unusable values do not close the set, unlike a failed collection.
        QVERIFY(rig.reading.counters_open());
        QCOMPARE(rig.library->inits, 1);
        QCOMPARE(rig.reading.gpu_percent(), std::optional<double>(64.0));
        QCOMPARE(rig.library->inits, 1);  // initialised once
    }

    void library_back_off_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("not installed") << "missing";
        QTest::newRow("init fails") << "init";
        QTest::newRow("count fails after init") << "count";
        // One device that cannot be read spoils the reading: the others' largest is not the load.
        QTest::newRow("a device cannot be read") << "device";
    }
    void library_back_off()
    {
        QFETCH(QString, failure);
        Rig rig;
        rig.library->present = failure != "missing";
        rig.library->initFails = failure == "init";
        rig.library->countFails = failure == "count";
        // Device 0 still gives 40.0, but the reading must be empty because device 1 fails.
        if (failure == "device") {
            rig.library->devices = {40.0, 10.0};
            rig.library->unreadable = 1;
        }
        QCOMPARE(rig.reading._gpu_percent_nvml(), std::optional<double>());
        const int loads = rig.library->loads;
        // 59.9 s after the failure the library is still left alone, so the load count must not
        // move; the next 0.1 s completes the 60 s wait.
        rig.clock->t += 59.9;
        QCOMPARE(rig.reading._gpu_percent_nvml(), std::optional<double>());
        QCOMPARE(rig.library->loads, loads);
        rig.library->present = true;
        rig.library->initFails = rig.library->countFails = false;
        rig.library->unreadable = -1;
        rig.clock->t += 0.1;
        QCOMPARE(rig.reading._gpu_percent_nvml(), std::optional<double>(40.0));
        // Only a failed init is repeated. In the missing row the first try never got as far as
        // init, and in the count and device rows init had already succeeded and is kept.
        QCOMPARE(rig.library->inits, failure == "init" ? 2 : 1);
    }

    // An empty device list gives no value but starts no wait: the clock stands still and the
    // second call loads again.
    void no_devices_tries_every_time()
    {
        Rig rig;
        rig.library->devices.clear();
        QCOMPARE(rig.reading._gpu_percent_nvml(), std::optional<double>());
        QCOMPARE(rig.reading._gpu_percent_nvml(), std::optional<double>());
        QCOMPARE(rig.library->loads, 2);
    }

    void release_closes_and_shuts_down()
    {
        Rig rig;
        // With no instances the counters cannot be built, so the first reading comes from the
        // library and leaves it initialised. After 30 s the counters open as well, which gives
        // release both things to undo.
        rig.script().names.clear();
        QVERIFY(rig.reading.gpu_percent());
        rig.script().names = {"e"};
        rig.clock->t += 30;
        (void)rig.reading.gpu_percent();
        QVERIFY(rig.reading.counters_open());
        rig.reading.release();
        // The second call must do nothing, which the single shutdown below confirms.
        rig.reading.release();
        QVERIFY(!rig.reading.counters_open());
        QCOMPARE(rig.library->shutdowns, 1);
    }
};

// Supplies a main without a GUI application, so the tests need no display. The moc include below
// is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestGpuReading)
#include "test_gpu_reading.moc"
