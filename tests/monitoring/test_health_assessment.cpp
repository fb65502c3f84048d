/*
 * Feeds assess_health with load samples, a status object in JSON and the space on a drive, and
 * compares the outcome with a table of expected results. A row in rules_data() holds the three
 * inputs, the issues written as one text, and the overall state; rules() fetches them by column
 * name, so the names in both must match. load() builds the samples and describe() turns the issues
 * into that text, which pins their order as well as their severity, key and values. Many rows sit
 * right on a limit or one step beside it, so moving a limit or changing its comparison breaks a
 * row. A last test covers the rounding of the used share of a drive.
 */
#include "monitoring/health_assessment.h"

#include <QJsonDocument>
#include <QTest>

using namespace zaruza;

namespace {

constexpr std::uint64_t GIB = 1073741824ULL;

// The first `hot` samples carry hot_ram instead of ram, which lets a row set the share of samples
// under high memory: load(20, 240, 10, 50, 16, 90) gives 16 samples at 90 and 4 at 50. A count of
// 0 gives an empty list.
std::vector<LoadSample> load(int count, double span, double cpu, double ram, int hot = 0, double hot_ram = 0.0)
{
    std::vector<LoadSample> samples;
    for (int i = 0; i < count; ++i) {
        // The first sample lies at 1000 s and the last exactly at 1000 + span, so 20 samples over
        // 240 s are about 12.6 s apart. A single sample would divide by zero here, hence the
        // guard.
        const double clock = 1000.0 + (count > 1 ? span * i / (count - 1) : 0.0);
        samples.push_back({clock, cpu, i < hot ? hot_ram : ram});
    }
    return samples;
}

// Gives severity:key per issue, with {name=value} added where the issue has values, and joins the
// issues with '|' in the order of the result. No issues give an empty text, which the "good" rows
// expect.
QString describe(const HealthResult& result)
{
    QStringList parts;
    for (const HealthIssue& issue : result.issues) {
        QString part = issue.severity + u':' + issue.key;
        QStringList values;
        for (auto it = issue.values.cbegin(); it != issue.values.cend(); ++it)
            values << it.key() + u'=' + it.value();
        if (!values.isEmpty())
            part += u'{' + values.join(u',') + u'}';
        parts << part;
    }
    return parts.join(u'|');
}

// Half of the drive and 500 GiB are free, far above both disk limits, so a row using it shows the
// other rules alone.
const std::optional<DriveSpace> ROOMY = DriveSpace{1000 * GIB, 500 * GIB};

}  // namespace

// Both types are columns of the test table and pass through QVariant. The macro specialises a Qt
// template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<zaruza::LoadSample>)
Q_DECLARE_METATYPE(std::optional<zaruza::DriveSpace>)

class TestHealthAssessment : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<std::vector<LoadSample>>("samples");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<std::optional<DriveSpace>>("drive");
        QTest::addColumn<QString>("issues");
        QTest::addColumn<QString>("state");

        // 12 of 256 GiB is about 4.7 % free, which makes the disk critical. The 30 samples over
        // 290 s at 80 % memory add a warning, while 20 % processor load adds none. One critical
        // issue is enough to make the whole state critical.
        QTest::newRow("worked example")
            << load(30, 290, 20, 80) << QByteArray(R"({"RebootPending":true,"WheaSevere":0,"WheaCorrected":4})")
            << std::optional<DriveSpace>(DriveSpace{256 * GIB, 12 * GIB})
            << "critical:health_reason_disk_critical{free=12.0}|warning:health_reason_reboot|"
               "warning:health_reason_hardware{count=4}|warning:health_reason_memory_high"
            << "critical";
        QTest::newRow("nothing found") << load(0, 0, 0, 0) << QByteArray("{}") << ROOMY << ""
                                       << "good";
        QTest::newRow("healthy probe")
            << load(30, 290, 20, 40)
            << QByteArray(
                   R"({"AntivirusPresent":true,"AntivirusActive":true,"FirewallEnabled":true,"DiskHealth":["Healthy"],)"
                   R"("RebootPending":false,"UnexpectedShutdowns":0,"WheaSevere":0,"WheaCorrected":0})")
            << ROOMY << ""
            << "good";
        // Both flags are false, yet one issue comes out: a missing antivirus is not reported as
        // switched off too.
        QTest::newRow("no antivirus wins over inactive")
            << load(0, 0, 0, 0) << QByteArray(R"({"AntivirusPresent":false,"AntivirusActive":false})") << ROOMY
            << "critical:health_reason_antivirus_missing"
            << "critical";
        // Null is not false, so a missing antivirus is not claimed and the inactive flag decides.
        QTest::newRow("antivirus unknown but inactive")
            << load(0, 0, 0, 0) << QByteArray(R"({"AntivirusPresent":null,"AntivirusActive":false})") << ROOMY
            << "critical:health_reason_antivirus_off"
            << "critical";
        // The flags count only as JSON booleans: null does not mean the firewall is off, and the
        // text "true" does not mean a reboot is pending.
        QTest::newRow("firewall null or text")
            << load(0, 0, 0, 0) << QByteArray(R"({"FirewallEnabled":null,"RebootPending":"true"})") << ROOMY << ""
            << "good";
        QTest::newRow("firewall off") << load(0, 0, 0, 0) << QByteArray(R"({"FirewallEnabled":false})") << ROOMY
                                      << "critical:health_reason_firewall_off"
                                      << "critical";
        // A single text is treated like a list of one, and the spaces around it are trimmed before
        // it is compared.
        QTest::newRow("disk health as one text") << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":"  Warning "})")
                                                 << ROOMY << "warning:health_reason_disk_warning_smart"
                                                 << "warning";
        // One unhealthy disk decides the outcome, wherever it stands in the list and whatever the
        // others report.
        QTest::newRow("unhealthy beats healthy")
            << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":["Healthy","Unhealthy","Degraded"]})") << ROOMY
            << "critical:health_reason_disk_unhealthy"
            << "critical";
        // The number is skipped as a disk answer without discarding the rest of the object, so the
        // firewall and reboot issues still appear.
        QTest::newRow("disk health of another kind ignored alone")
            << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":5,"RebootPending":true,"FirewallEnabled":false})")
            << ROOMY << "critical:health_reason_firewall_off|warning:health_reason_reboot"
            << "critical";
        // Windows PowerShell 5.1 wraps an array that reached it as one object.
        QTest::newRow("wrapped disk list, one unhealthy")
            << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":{"value":["Healthy","Unhealthy"],"Count":2}})") << ROOMY
            << "critical:health_reason_disk_unhealthy"
            << "critical";
        QTest::newRow("wrapped disk list, all healthy")
            << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":{"value":["Healthy","Healthy"],"Count":2}})") << ROOMY
            << ""
            << "good";
        // The wrapped value may be a bare text instead of a list, and it is trimmed in the same
        // way.
        QTest::newRow("wrapped disk text")
            << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":{"value":" Warning","Count":1}})") << ROOMY
            << "warning:health_reason_disk_warning_smart"
            << "warning";
        QTest::newRow("wrapped number ignored alone")
            << load(0, 0, 0, 0) << QByteArray(R"({"DiskHealth":{"value":5,"Count":1},"RebootPending":true})") << ROOMY
            << "warning:health_reason_reboot"
            << "warning";
        QTest::newRow("one shutdown") << load(0, 0, 0, 0) << QByteArray(R"({"UnexpectedShutdowns":1})") << ROOMY << ""
                                      << "good";
        // The limit is two: the row before has one shutdown and stays good.
        QTest::newRow("two shutdowns") << load(0, 0, 0, 0) << QByteArray(R"({"UnexpectedShutdowns":2})") << ROOMY
                                       << "warning:health_reason_shutdowns{count=2}"
                                       << "warning";
        // The count is cut, not rounded: 2.7 is shown as 2, where rounding would give 3.
        QTest::newRow("shutdowns truncated") << load(0, 0, 0, 0) << QByteArray(R"({"UnexpectedShutdowns":2.7})")
                                             << ROOMY << "warning:health_reason_shutdowns{count=2}"
                                             << "warning";
        QTest::newRow("shutdowns as text")
            << load(0, 0, 0, 0) << QByteArray(R"({"UnexpectedShutdowns":"5"})") << ROOMY << ""
            << "good";
        QTest::newRow("few corrected errors")
            << load(0, 0, 0, 0) << QByteArray(R"({"WheaSevere":0,"WheaCorrected":2})") << ROOMY << ""
            << "good";
        // Corrected errors are reported from three on; the row before shows that two are let pass.
        QTest::newRow("three corrected errors")
            << load(0, 0, 0, 0) << QByteArray(R"({"WheaSevere":0,"WheaCorrected":3})") << ROOMY
            << "warning:health_reason_hardware{count=3}"
            << "warning";
        // One severe error is enough, and the count shown is that of the severe ones: 1, not 9 and
        // not the sum of 10.
        QTest::newRow("severe errors counted alone")
            << load(0, 0, 0, 0) << QByteArray(R"({"WheaSevere":1,"WheaCorrected":9})") << ROOMY
            << "warning:health_reason_hardware{count=1}"
            << "warning";
        // The span and the loads would be enough, but 19 samples are one short of the 20 that the
        // next row gets by with.
        QTest::newRow("19 samples are too few") << load(19, 299, 99, 99) << QByteArray("{}") << ROOMY << ""
                                                << "good";
        // 16 of 20 samples at 90 % memory make a share of exactly 0.8. Number, span, share and
        // load all sit on their limits here, and all of them still count.
        QTest::newRow("exactly 240 s and a share of 0.8")
            << load(20, 240, 10, 50, 16, 90) << QByteArray("{}") << ROOMY << "critical:health_reason_memory_critical"
            << "critical";
        QTest::newRow("239.9 s is too short") << load(20, 239.9, 99, 99) << QByteArray("{}") << ROOMY << ""
                                              << "good";
        QTest::newRow("exactly 75 % memory and 90 % processor")
            << load(20, 240, 90, 75) << QByteArray("{}") << ROOMY
            << "warning:health_reason_memory_high|warning:health_reason_cpu_high"
            << "warning";
        // High memory gives one issue, the critical one; the memory warning is not added beside
        // it.
        QTest::newRow("memory and processor both high")
            << load(25, 250, 95, 95) << QByteArray("{}") << ROOMY
            << "critical:health_reason_memory_critical|warning:health_reason_cpu_high"
            << "critical";
        // 19.96 % free is above the 15 % limit, so the warning comes from the 20 GiB limit alone.
        // The text rounds to 20.0 although the comparison uses the unrounded size.
        QTest::newRow("free space under 20 GiB on a big share")
            << load(0, 0, 0, 0) << QByteArray("{}")
            << std::optional<DriveSpace>(DriveSpace{100 * GIB, static_cast<std::uint64_t>(19.96 * GIB)})
            << "warning:health_reason_disk_warning{free=20.0}"
            << "warning";
        // 20 % is free here, so the size decides: 10 GiB is under 20 and gives a warning, but is
        // not under 10, which would be critical.
        QTest::newRow("exactly 10 GiB free is a warning")
            << load(0, 0, 0, 0) << QByteArray("{}") << std::optional<DriveSpace>(DriveSpace{50 * GIB, 10 * GIB})
            << "warning:health_reason_disk_warning{free=10.0}"
            << "warning";
        QTest::newRow("exactly 15 % free is good") << load(0, 0, 0, 0) << QByteArray("{}")
                                                   << std::optional<DriveSpace>(DriveSpace{1000 * GIB, 150 * GIB}) << ""
                                                   << "good";
        QTest::newRow("exactly 20 GiB free is good")
            << load(0, 0, 0, 0) << QByteArray("{}") << std::optional<DriveSpace>(DriveSpace{100 * GIB, 20 * GIB}) << ""
            << "good";
        // 80 GiB is plenty by size, so the share decides: 8 % is under 15 % and gives a warning,
        // but exactly 8 % is not yet critical.
        QTest::newRow("exactly 8 % free is a warning")
            << load(0, 0, 0, 0) << QByteArray("{}") << std::optional<DriveSpace>(DriveSpace{1000 * GIB, 80 * GIB})
            << "warning:health_reason_disk_warning{free=80.0}"
            << "warning";
        // An empty optional means that the drive could not be read; that gives no issue rather
        // than a full disk.
        QTest::newRow("unreadable drive") << load(0, 0, 0, 0) << QByteArray("{}") << std::optional<DriveSpace>() << ""
                                          << "good";
        // With a size of 0 there is no share to work out, so the drive must be passed over instead
        // of counting as having no space left.
        QTest::newRow("volume without size")
            << load(0, 0, 0, 0) << QByteArray("{}") << std::optional<DriveSpace>(DriveSpace{0, 0}) << ""
            << "good";
    }

    void rules()
    {
        QFETCH(std::vector<LoadSample>, samples);
        QFETCH(QByteArray, status);
        QFETCH(std::optional<DriveSpace>, drive);
        QFETCH(QString, issues);
        QFETCH(QString, state);

        // The time of the check is handed in and has to come back unchanged. Its fraction of .25
        // is exact in a double, so comparing with equality works.
        const HealthResult result =
            assess_health(samples, QJsonDocument::fromJson(status).object(), drive, 1700000000.25);
        QCOMPARE(describe(result), issues);
        QCOMPARE(result.state, state);
        QCOMPARE(result.checked_at, std::optional<double>(1700000000.25));
    }

    void used_percent_rounds_to_one_decimal()
    {
        // 244 of 256 GiB are used, 95.3125 %, which rounds to 95.3. A size of 0 gives 0.0 instead
        // of a division by zero.
        QCOMPARE(used_percent_one_decimal({256 * GIB, 12 * GIB}), 95.3);
        QCOMPARE(used_percent_one_decimal({0, 0}), 0.0);
    }
};

// No widgets are involved, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestHealthAssessment)
#include "test_health_assessment.moc"
