#pragma once

#include "cleaner/cleaner_result.h"
#include "core/texts.h"
#include "core/themes.h"

#include <QList>
#include <QWidget>

class QLabel;
class QThread;

namespace zaruza {

// The Cleaner page. This version shows its title and status line only: a scan it is asked
// for ends at once with a failure, so a caller waiting for the report is never left waiting.
class CleanerPage : public QWidget {
    Q_OBJECT

public:
    explicit CleanerPage(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);
    // Does nothing while an operation runs (worker_thread is set).
    void start(bool clean);

    QThread* worker_thread = nullptr;
    QLabel* status = nullptr;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    QList<bool> start_calls;  // the `clean` flag of every start that was not refused

signals:
    void scan_completed(const zaruza::CleanerResult& result);
    void scan_failed(const QString& message);

private:
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
