/*
 * Turns drive space, a JSON object of Windows findings and a window of load samples into a list of
 * issues and one overall state. The overload that takes a platform reads the system drive and the
 * wall clock, then hands them to the other overload, which does the scoring from its arguments
 * alone. Its checks append issues in a fixed order, and the state is derived from the finished
 * list at the end. A finding that is missing or has the wrong JSON type raises no issue.
 */
#include "monitoring/health_assessment.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "platform/stats.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace zaruza {

namespace {

constexpr double GIB = 1073741824.0;

// The type test matters: toBool() also gives false for null or a missing key, which would report
// an unknown antivirus or firewall as switched off.
bool is_exactly(const QJsonValue& value, bool expected) { return value.isBool() && value.toBool() == expected; }

// Counts arrive as JSON numbers; anything else (text, true, null) is not a count.
std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// Cuts the fraction before formatting, since 'f' with 0 decimals would round: 2.7 becomes "2", not
// "3".
QString truncated(double value) { return QString::number(std::trunc(value), 'f', 0); }

// The disk health words, lower case and trimmed. A single text counts as one entry; a value of
// any other kind says nothing about the disks and is left out rather than spoiling the check.
// Windows PowerShell 5.1 writes an array that reached it as one object in its older form,
// {"value": [...], "Count": n}; such a wrapper stands for its text or list of texts.
QSet<QString> disk_health_words(QJsonValue value)
{
    if (value.isObject()) {
        const QJsonValue inner = value.toObject().value(u"value");
        // An object without a usable "value" stays an object, matches neither branch below and
        // ends as an empty set.
        if (inner.isString() || inner.isArray())
            value = inner;
    }
    QSet<QString> words;
    if (value.isString()) {
        words.insert(value.toString().trimmed().toLower());
    } else if (value.isArray()) {
        for (const QJsonValue& entry : value.toArray()) {
            if (entry.isString())
                words.insert(entry.toString().trimmed().toLower());
        }
    }
    return words;
}

}  // namespace

double used_percent_one_decimal(const DriveSpace& space)
{
    if (space.total == 0)
        return 0.0;
    // Capping free at total keeps the used share from going negative.
    const double free = static_cast<double>(std::min(space.free, space.total));
    const double total = static_cast<double>(space.total);
    const double used = (total - free) / total * 100.0;
    // Example: total 10000 and free 1234 give 87.66 used; times ten is 876.6, which rounds to 877
    // and returns 87.7.
    return std::nearbyint(used * 10.0) / 10.0;
}

HealthResult assess_health(const std::vector<LoadSample>& samples, const QJsonObject& windows_status,
                           const std::optional<DriveSpace>& system_drive, double now)
{
    HealthResult result;
    auto add = [&result](const char* severity, const char* key, QHash<QString, QString> values = {}) {
        result.issues.append(HealthIssue{QString::fromLatin1(severity), QString::fromLatin1(key), std::move(values)});
    };

    // Free space of the system drive. A volume that reports no size was not really read.
    if (system_drive && system_drive->total > 0) {
        const double free_gb = static_cast<double>(system_drive->free) / GIB;
        // Built on the rounded share, so the percent limits compare at one decimal: 7.96 % free is
        // 92.04 % used, rounded to 92.0, and counts as 8.0 % free, not below 8.
        const double free_percent = 100.0 - used_percent_one_decimal(*system_drive);
        const QHash<QString, QString> values{{QStringLiteral("free"), QString::number(free_gb, 'f', 1)}};
        // Either limit is enough. With 15 GiB free of 100 GiB the share is exactly 15 %, but 15 is
        // under 20 GiB, so it is a warning.
        if (free_percent < 8.0 || free_gb < 10.0)
            add("critical", "health_reason_disk_critical", values);
        else if (free_percent < 15.0 || free_gb < 20.0)
            add("warning", "health_reason_disk_warning", values);
    }

    const QSet<QString> disk_words = disk_health_words(windows_status.value(u"DiskHealth"));
    // The words of all disks share one set, so the worst one decides and a single issue is added
    // however many disks report it. Whole words are compared: "healthy" never matches "unhealthy".
    if (disk_words.contains(QStringLiteral("unhealthy")) || disk_words.contains(QStringLiteral("critical")))
        add("critical", "health_reason_disk_unhealthy");
    else if (disk_words.contains(QStringLiteral("warning")) || disk_words.contains(QStringLiteral("caution"))
             || disk_words.contains(QStringLiteral("degraded")))
        add("warning", "health_reason_disk_warning_smart");

    // With no product found the script sets both antivirus keys to false; the else keeps that from
    // being reported twice.
    if (is_exactly(windows_status.value(u"AntivirusPresent"), false))
        add("critical", "health_reason_antivirus_missing");
    else if (is_exactly(windows_status.value(u"AntivirusActive"), false))
        add("critical", "health_reason_antivirus_off");

    if (is_exactly(windows_status.value(u"FirewallEnabled"), false))
        add("critical", "health_reason_firewall_off");

    if (is_exactly(windows_status.value(u"RebootPending"), true))
        add("warning", "health_reason_reboot");

    // One unexpected shutdown is tolerated. The status script looks back seven days and fetches at
    // most 10 events, so its count stops at 10.
    if (const auto shutdowns = number(windows_status.value(u"UnexpectedShutdowns")); shutdowns && *shutdowns >= 2)
        add("warning", "health_reason_shutdowns", {{QStringLiteral("count"), truncated(*shutdowns)}});

    const auto severe = number(windows_status.value(u"WheaSevere"));
    const auto corrected = number(windows_status.value(u"WheaCorrected"));
    // Both branches use the same text key, so only one may fire: 1 severe and 5 corrected events
    // report a count of 1.
    if (severe && *severe >= 1)
        add("warning", "health_reason_hardware", {{QStringLiteral("count"), truncated(*severe)}});
    else if (corrected && *corrected >= 3)
        add("warning", "health_reason_hardware", {{QStringLiteral("count"), truncated(*corrected)}});

    // Sustained load: only a window of at least 20 samples over four minutes or more counts.
    if (samples.size() >= 20 && samples.back().clock - samples.front().clock >= 240.0) {
        std::size_t ram_critical = 0, ram_warning = 0, cpu_warning = 0;
        for (const LoadSample& sample : samples) {
            ram_critical += sample.ram >= 90.0;
            // A sample at 92 % raises both RAM counters. With 10 of 20 samples at 92 and 7 at 80,
            // the critical share is 0.5 and the warning share 0.85, which gives the warning.
            ram_warning += sample.ram >= 75.0;
            cpu_warning += sample.cpu >= 90.0;
        }
        const double count = static_cast<double>(samples.size());
        // The size test above rules out a division by zero. With 20 samples, 16 must reach the
        // limit.
        if (ram_critical / count >= 0.8)
            add("critical", "health_reason_memory_critical");
        else if (ram_warning / count >= 0.8)
            add("warning", "health_reason_memory_high");
        // Not an else: high CPU is reported beside a memory issue.
        if (cpu_warning / count >= 0.8)
            add("warning", "health_reason_cpu_high");
    }

    bool critical = false;
    for (const HealthIssue& issue : result.issues)
        critical = critical || issue.severity == u"critical";
    // A single critical issue outweighs any number of warnings.
    result.state = critical ? QStringLiteral("critical")
                            : (result.issues.isEmpty() ? QStringLiteral("good") : QStringLiteral("warning"));
    result.checked_at = now;
    return result;
}

std::string system_drive_root(const platform::Platform& platform)
{
    std::optional<std::string> drive;
    if (platform.env)
        drive = platform.env->get("SystemDrive");
    // The backslash is needed because on Windows "C:" alone means the current folder on that
    // drive.
    return drive.value_or("C:") + "\\";
}

HealthResult assess_health(const std::vector<LoadSample>& samples, const QJsonObject& windows_status,
                           const platform::Platform& platform)
{
    std::optional<DriveSpace> drive;
    // Without statistics, or when the read fails, drive stays empty and the space check is skipped
    // instead of seeing a full disk.
    if (platform.stats) {
        if (const platform::Result<platform::DiskUsage> usage = platform.stats->diskUsage(system_drive_root(platform)))
            drive = DriveSpace{usage->total, usage->free};
    }
    const double now = platform.clock ? platform.clock->wallClock() : 0.0;
    return assess_health(samples, windows_status, drive, now);
}

}  // namespace zaruza
