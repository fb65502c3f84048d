#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace zaruza {

// One reason behind a health state: a text key and the values of its placeholders.
struct HealthIssue {
    QString severity;  // "warning" or "critical"
    QString key;  // text key, e.g. "health_reason_disk_warning"
    QHash<QString, QString> values;
    bool operator==(const HealthIssue&) const = default;
};

// The outcome of one health check. A result the card can show has the state "good",
// "warning" or "critical"; the main window holds "checking" until the first one arrives.
struct HealthResult {
    QString state = QStringLiteral("checking");
    QList<HealthIssue> issues;
    std::optional<double> checked_at;  // wall-clock seconds since the epoch

    bool is_finished_check() const { return state == u"good" || state == u"warning" || state == u"critical"; }
    bool operator==(const HealthResult&) const = default;
};

// One load sample kept for the health check: monotonic seconds, CPU % and RAM %.
struct LoadSample {
    double clock = 0.0;
    double cpu = 0.0;
    double ram = 0.0;
    bool operator==(const LoadSample&) const = default;
};

}  // namespace zaruza

Q_DECLARE_METATYPE(zaruza::HealthResult)
