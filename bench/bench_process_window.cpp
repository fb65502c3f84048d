// The process window's costs against plain baselines, measured in the same run on this
// machine (medians of interleaved rounds whose order turns). Targets:
//   a snapshot scan             <= 1.2 x  ps's own reading of the same processes
//   a merge of 1,000 listed rows with 5 % of the figures changed
//                               <= 0.3 x  filling three fresh tables with the same rows
//   a first merge of 1,000 rows <= 1.2 x  filling three fresh tables
//   a theme switch with 1,000 rows present
//                               <= 1.0 x  the first merge of the same rows
// The scan is compared in-process on both sides: ps's part is a run of
// "ps -o pid=,ppid=,rss=,time=,comm=" over every process but the kernel threads (which the
// snapshot leaves out too) less a run of "ps --version" started the same way, so the start
// of a process, which the in-process scan never pays, is not counted. The fresh tables are
// filled the fastest way Qt offers: each table's rows made at once, then their cells.
// Every measurement runs until the change is on screen: new cell widgets are styled in the
// views' delayed layout, so timing the call alone would leave that work out of a merge.
// Prints each ratio and exits with 1 when one misses its target.

#include "core/foundation.h"
#include "core/themes.h"
#include "platform/platform.h"
#include "processes/process_manager_window.h"
#include "widgets/themed_check_indicator.h"

#include "bench_support.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <string>
#include <vector>

using namespace zaruza;

namespace {

QList<ProcessSnapshotEntry> entries(int count, int changed_every = 0, int round = 0)
{
    QList<ProcessSnapshotEntry> list;
    for (int i = 0; i < count; ++i) {
        ProcessSnapshotEntry e;
        e.pid = 1000 + i;
        e.name = i % 10 == 0 ? QStringLiteral("nvhelper%1.exe").arg(i)
            : i % 3 == 0     ? QStringLiteral("game%1.exe").arg(i)
                             : QStringLiteral("app%1.exe").arg(i);
        std::tie(e.category, e.is_protected) = ProcessManagerWindow::_classify(e.name);
        const bool changed = changed_every > 0 && i % changed_every == 0;
        e.cpu = (i % 7) * 1.5 + (changed ? round + 1 : 0);
        e.rss = 100.0 + i + (changed ? 10.0 * (round + 1) : 0);
        list.append(e);
    }
    return list;
}

// The baseline: the three fresh tables of a new, shown and themed window filled with the
// same rows, tick cells coloured as the window colours them; each table is given all its
// rows at once and then their cells.
void fill_fresh(ProcessManagerWindow& window, const QList<ProcessSnapshotEntry>& list)
{
    const auto [box, check, border] = window._selection_colors();
    QHash<QTableWidget*, QList<const ProcessSnapshotEntry*>> rows;
    for (const ProcessSnapshotEntry& e : list)
        rows[window.table_for(e.category)].append(&e);
    for (QTableWidget* t : window._all_tables()) {
        t->setUpdatesEnabled(false);
        const QList<const ProcessSnapshotEntry*>& mine = rows.value(t);
        t->setRowCount(int(mine.size()));
        for (int row = 0; row < mine.size(); ++row) {
            const ProcessSnapshotEntry& e = *mine[row];
            auto* host = new QWidget;
            auto* layout = new QHBoxLayout(host);
            layout->addStretch(1);
            auto* indicator = new ThemedCheckIndicator(host);
            indicator->setThemeColors(box, check, border);
            layout->addWidget(indicator);
            layout->addStretch(1);
            t->setCellWidget(row, 0, host);
            auto* name = new QTableWidgetItem(e.name);
            name->setData(Qt::UserRole, e.pid);
            t->setItem(row, 1, name);
            t->setItem(row, 2, new QTableWidgetItem(ProcessManagerWindow::cpu_text(e.cpu)));
            t->setItem(row, 3, new QTableWidgetItem(ProcessManagerWindow::ram_text(e.rss)));
        }
        t->setUpdatesEnabled(true);
    }
}

// Runs what a change left queued (the views' delayed layout, which shows and styles new
// cell widgets, then the repaint), so a measurement ends when the change is on screen.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A new window, shown without scanning this machine, and exposed before it is measured, so
// that what a measurement changes is drawn.
std::unique_ptr<ProcessManagerWindow> quiet_window()
{
    auto window = std::make_unique<ProcessManagerWindow>(nullptr);
    window->timer->stop();
    window->_closing = true;
    window->show();
    window->_closing = false;
    for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return window;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    init_foundation();
    std::vector<bench::Check> checks;

    {
        ProcessManagerWindow window(nullptr);
        auto platform = platform::current();
        CpuSamples samples;
        bool failed = false;
        const auto ps = [&](const std::vector<std::string>& args) {
            failed = failed || bench::run_process_ms("ps", args) < 0;
        };
        const auto scan = [&] {
            auto outcome = window._scan_snapshot(samples, QStringLiteral("eng"), platform);
            samples = outcome.samples;
        };
        const auto ps_scan = [&] { ps({"--ppid", "2", "-p", "2", "--deselect", "-o", "pid=,ppid=,rss=,time=,comm="}); };
        const auto ps_start = [&] { ps({"--version"}); };
        const std::vector<double> m = bench::interleaved_medians(25, {scan, ps_scan, ps_start});
        if (failed) {
            std::fprintf(stderr, "ps failed\n");
            return 1;
        }
        checks.push_back({"scan vs ps reading the same processes", m[0], m[1] - m[2], 1.2});
    }

    const QList<ProcessSnapshotEntry> first = entries(1000);
    std::vector<std::unique_ptr<ProcessManagerWindow>> windows;
    // Each timing fills a new window; the last one goes outside the timing.
    const auto [first_merge, fresh] = bench::interleaved_medians(
        9,
        [&] {
            windows.back()->_apply_snapshot(first);
            settle();
        },
        [&] {
            fill_fresh(*windows.back(), first);
            settle();
        },
        [&] {
            windows.clear();
            windows.push_back(quiet_window());
            settle();
        });
    windows.clear();
    checks.push_back({"first merge vs fresh tables", first_merge, fresh, 1.2});

    {
        auto shown = quiet_window();
        ProcessManagerWindow& window = *shown;
        window._apply_snapshot(first);
        settle();
        int round = 0;
        QList<ProcessSnapshotEntry> next;
        std::vector<double> merges;
        for (int i = 0; i < 9; ++i) {
            next = entries(1000, 20, round++);
            merges.push_back(bench::elapsed_ms([&] {
                window._apply_snapshot(next);
                settle();
            }));
        }
        checks.push_back({"merge (5 % changed) vs fresh tables", bench::median(merges), fresh, 0.3});

        const QStringList themes = THEMES().names();
        int turn = 0;
        std::vector<double> switches;
        for (int i = 0; i < 9; ++i)
            switches.push_back(bench::elapsed_ms([&] {
                window.apply_theme(themes[++turn % themes.size()], QStringLiteral("eng"));
                settle();
            }));
        checks.push_back({"theme switch vs first merge", bench::median(switches), first_merge, 1.0});
    }

    return bench::report(checks);
}
