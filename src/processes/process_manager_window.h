#pragma once

#include "core/background_job.h"
#include "processes/process_scan_emitter.h"
#include "processes/process_snapshot.h"
#include "widgets/themed_page.h"

#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <tuple>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zaruza::platform {
struct Platform;
}

namespace zaruza {

class ThemedCheckIndicator;

// One ticked row of a category table.
struct SelectedRow {
    quint32 pid = 0;
    QString name;
    QString key;
    int row = 0;
    std::optional<double> create_time;  // as listed; absent when unknown
};

// The process manager's tool window: the running processes in three category tables,
// refreshed on a background thread every three seconds while visible, with search, ticks,
// Open Location and End Processes. Docked beside its owner, the main window, whose
// "theme" and "lang" properties it starts from.
class ProcessManagerWindow : public QMainWindow, public ThemedPage {
    Q_OBJECT

public:
    static const QStringList& PROTECTED_EXACT();
    static const QStringList& PROTECTED_PREFIXES();  // in the order they are tested
    static const QStringList& CATEGORY_KEYS();  // "Protected", "Gaming", "User App"
    // Where a row's name item keeps the listed creation time (the pid is under Qt::UserRole).
    static constexpr int CREATE_TIME_ROLE = Qt::UserRole + 1;

    explicit ProcessManagerWindow(QWidget* owner);
    ~ProcessManagerWindow() override;

    // (category key, protected) of a process name; pure, safe on any thread.
    static std::pair<QString, bool> _classify(const QString& name);

    // One scan, on the calling thread, against the samples of the previous complete scan.
    // Reads only `_scan_stop` and `_closing` of the window; touches no widget.
    ProcessScanOutcome _scan_snapshot(const CpuSamples& previous, const QString& language,
                                      const std::shared_ptr<const platform::Platform>& platform) const;

    void refresh_processes();
    void _finish_close_when_worker_stops();
    QList<QTableWidget*> _all_tables() const;

    // Category tables.
    void _apply_snapshot(const QList<ProcessSnapshotEntry>& snapshot);
    int _find_row(QTableWidget* table, quint32 pid) const;
    std::pair<QWidget*, ThemedCheckIndicator*> _make_check_widget(QTableWidget* table, const QString& key, quint32 pid,
                                                                  bool is_protected);
    // (box background, check mark, border) for the current theme.
    std::tuple<QString, QString, QString> _selection_colors() const;
    ThemedCheckIndicator* _indicator_from_row(const QString& key, int row) const;
    void _indicator_changed(const QString& key, quint32 pid, bool checked);
    void _process_cell_clicked(const QString& key, int row, int col);
    void _update_status(int total);
    void _filter_rows();
    QTableWidget* table_for(const QString& key) const;

    // Figures as shown: "3.1%", "512 MB", "1.5 GB"; locale-free, exact halves to even.
    static QString cpu_text(double percent);
    static QString ram_text(double megabytes);

    // Actions.
    QList<SelectedRow> _selected_rows() const;
    void open_selected_location();
    void end_selected();

    // Theme and language.
    void apply_theme(const QString& theme_name, const QString& lang_code);
    void _filter_theme();
    void apply(const ThemeColors& colors, const TextTable& texts) override;

    void _place_right();

    QWidget* owner = nullptr;
    QString theme;
    QString lang;
    std::atomic<bool> _scan_busy{false};
    std::atomic<bool> _scan_stop{false};
    std::atomic<bool> _closing{false};
    CpuSamples _cpu_samples;
    QSet<quint32> _selected;
    bool _updating_snapshot = false;
    const ThemeColors* colors = nullptr;

    QLabel* title = nullptr;
    QPushButton* close_btn = nullptr;
    QLabel* notice = nullptr;
    QLineEdit* search = nullptr;
    QPushButton* refresh_btn = nullptr;
    QLabel* status = nullptr;
    QPushButton* location_btn = nullptr;
    QPushButton* end_btn = nullptr;
    QTimer* timer = nullptr;
    std::unique_ptr<ProcessScanEmitter> _emitter;

    // The three category tables in their order, each with its column's heading.
    struct CategoryTable {
        QString key;
        QTableWidget* table = nullptr;
        QLabel* heading = nullptr;
    };
    QList<CategoryTable> _tables;

signals:
    // The window has begun to close; the owner forgets it (a new opening builds a new one).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _build();
    void _scan_finished(ProcessScanOutcome outcome);

    // Owns the scan thread; its destructor stops and joins it.
    std::unique_ptr<BackgroundJob> _scan_job;
};

}  // namespace zaruza
