#pragma once

#include "processes/process_snapshot.h"

#include <QObject>

namespace zaruza {

// Carries a scan's result to the process window on the GUI thread, where it lives.
class ProcessScanEmitter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void ready(const QList<zaruza::ProcessSnapshotEntry>& snapshot);
    void failed(const QString& message);
};

}  // namespace zaruza
