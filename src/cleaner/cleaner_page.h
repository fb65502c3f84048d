#pragma once

#include "cleaner/cleaner_result.h"
#include "core/texts.h"
#include "core/themes.h"
#include "widgets/themed_page.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QThread;

namespace zaruza {

class CleanerWorker;
class OwnedQThread;
class ResponsiveCheckOption;
class ThemedRadioButton;

// The Cleaner page: the options and profile of one scan or cleaning run, which it runs on a
// worker thread, and the report of the last one.
class CleanerPage : public QWidget, public ThemedPage {
    Q_OBJECT

public:
    explicit CleanerPage(QWidget* parent = nullptr);
    // Stops a running operation and waits for its thread.
    ~CleanerPage() override;

    void apply(const ThemeColors& c, const TextTable& t) override;
    // Starts a scan (false) or a cleaning run (true); does nothing while one runs.
    void start(bool clean);
    static QString fmt(qint64 n);

    void _profile_changed(QAbstractButton* rb);
    void _worker_status(const CleanerStatus& payload);
    void _done(const CleanerResult& data);
    void _error(const QString& msg);
    void _render_result();

    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    // The running operation's thread; none while idle. The one guard against a second start.
    QThread* worker_thread = nullptr;
    CleanerWorker* worker = nullptr;
    std::optional<QString> _active_operation;  // "scanning" or "cleaning" while running
    std::optional<CleanerResult> _last_result;
    std::optional<QString> _last_error;

    QFrame* hero = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QFrame* options = nullptr;
    QLabel* options_title = nullptr;
    ResponsiveCheckOption* cache = nullptr;
    ResponsiveCheckOption* temp = nullptr;
    ResponsiveCheckOption* apps = nullptr;
    QLabel* profile_label = nullptr;
    QButtonGroup* group = nullptr;
    // Profile key and radio, in the order soft, recommended, extreme.
    QList<std::pair<QString, ThemedRadioButton*>> radios;
    QLabel* profile_desc = nullptr;
    QFrame* result = nullptr;
    QLabel* result_title = nullptr;
    QScrollArea* result_scroll = nullptr;
    QLabel* status = nullptr;
    QLabel* summary_space = nullptr;
    QLabel* summary_apps = nullptr;
    QLabel* details = nullptr;
    QPushButton* scan_btn = nullptr;
    QPushButton* wipe_btn = nullptr;

signals:
    void scan_completed(const zaruza::CleanerResult& result);
    void scan_failed(const QString& message);

private:
    ThemedRadioButton* radio(const QString& key) const;
    void _finish_operation();

    std::unique_ptr<CleanerWorker> m_worker;
    std::unique_ptr<OwnedQThread> m_thread;  // declared after the worker: it goes first
};

}  // namespace zaruza
