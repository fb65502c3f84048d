#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

namespace zaruza {

// What measuring or emptying one folder counted.
struct CountTriple {
    qint64 files = 0;
    qint64 folders = 0;
    qint64 bytes = 0;

    bool is_zero() const { return files == 0 && folders == 0 && bytes == 0; }
    bool operator==(const CountTriple&) const = default;
};

// One cleaning target in which something was counted or removed.
struct FolderDetail {
    QString path;
    qint64 files = 0;
    qint64 folders = 0;
    qint64 bytes = 0;

    bool operator==(const FolderDetail&) const = default;
};

// One background app: in a scan a process a profile would close, in a cleaning run one that
// was closed. Only the label is shown; the pid tells two processes of one app apart.
struct CleanerApp {
    std::uint32_t pid = 0;
    QString label;

    bool operator==(const CleanerApp&) const = default;
};

// What one scan or cleaning run found or removed.
struct CleanerResult {
    qint64 files = 0;
    qint64 dirs = 0;
    qint64 size = 0;  // bytes
    bool clean = false;  // true for a cleaning run, false for a scan
    QList<FolderDetail> details;  // targets with a non-zero count, in target order
    QList<CleanerApp> apps;  // candidates found (scan) or apps closed (clean), repeats kept
};

// A progress line of the worker: a text key whose text holds "{path}", and the folder.
struct CleanerStatus {
    QString key;
    QString path;
};

}  // namespace zaruza

Q_DECLARE_METATYPE(zaruza::CleanerResult)
Q_DECLARE_METATYPE(zaruza::CleanerStatus)
