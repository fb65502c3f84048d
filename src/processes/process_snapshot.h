#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <unordered_map>
#include <utility>

namespace zaruza {

// One process of a snapshot.
struct ProcessSnapshotEntry {
    quint32 pid = 0;
    QString name;  // as the system reports it; "Unknown" when unreadable or empty
    QString category;  // "Protected", "Gaming" or "User App"
    bool is_protected = false;
    double cpu = 0.0;  // share of the whole machine since the previous scan, 0..100
    double rss = 0.0;  // resident megabytes
    // Not shown: ending a process checks with it that the pid still names the listed process.
    std::optional<double> create_time;
};

// pid -> (user plus system CPU seconds, high-resolution counter seconds of the scan).
using CpuSamples = std::unordered_map<quint32, std::pair<double, double>>;

// What one scan hands back to the GUI thread.
struct ProcessScanOutcome {
    enum class Kind { Ready, Failed, Stopped };
    Kind kind = Kind::Stopped;
    QList<ProcessSnapshotEntry> snapshot;  // Ready
    CpuSamples samples;  // Ready: the samples this scan took
    QString error;  // Failed: the filled status text
};

}  // namespace zaruza

Q_DECLARE_METATYPE(zaruza::ProcessSnapshotEntry)
