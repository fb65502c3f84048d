#pragma once

#include <QMetaType>

namespace zaruza {

// What one scan or cleaning run found or removed.
struct CleanerResult {
    qint64 files = 0;
    qint64 dirs = 0;
    qint64 size = 0;  // bytes
    bool clean = false;  // true for a cleaning run, false for a scan
};

}  // namespace zaruza

Q_DECLARE_METATYPE(zaruza::CleanerResult)
