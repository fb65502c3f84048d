// The process window's costs against plain baselines, measured in the same run on this
// machine (medians of repeated runs). Targets:
//   a snapshot scan             <= 1.2 x  "ps -e -o pid=,ppid=,rss=,time=,comm=" run and read
//   a merge of 1,000 listed rows with 5 % of the figures changed
//                               <= 0.3 x  filling three fresh tables with the same rows
//   a first merge of 1,000 rows <= 1.2 x  filling three fresh tables
//   a theme switch with 1,000 rows present
//                               <= 1.0 x  the first merge of the same rows
// Every measurement runs until the change is on screen: new cell widgets are styled in the
// views' delayed layout, so timing the call alone would leave that work out of a merge.
// Prints each ratio and exits with 1 when one misses its target.

#include "core/foundation.h"
#include "core/themes.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/platform.h"
#include "processes/process_manager_window.h"
#include "widgets/themed_check_indicator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace zaruza;

namespace {

double median_ms(int runs, const std::function<void()>& prepare, const std::function<void()>& measured)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        measured();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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

// The baseline: the three fresh tables of a new, shown and themed window filled row by
// row with the same rows, tick cells coloured as the window colours them.
void fill_fresh(ProcessManagerWindow& window, const QList<ProcessSnapshotEntry>& list)
{
    const auto [box, check, border] = window._selection_colors();
    for (QTableWidget* t : window._all_tables())
        t->setUpdatesEnabled(false);
    for (const ProcessSnapshotEntry& e : list) {
        QTableWidget& t = *window.table_for(e.category);
        const int row = t.rowCount();
        t.insertRow(row);
        auto* host = new QWidget;
        auto* layout = new QHBoxLayout(host);
        layout->addStretch(1);
        auto* indicator = new ThemedCheckIndicator(host);
        indicator->setThemeColors(box, check, border);
        layout->addWidget(indicator);
        layout->addStretch(1);
        t.setCellWidget(row, 0, host);
        auto* name = new QTableWidgetItem(e.name);
        name->setData(Qt::UserRole, e.pid);
        t.setItem(row, 1, name);
        t.setItem(row, 2, new QTableWidgetItem(ProcessManagerWindow::cpu_text(e.cpu)));
        t.setItem(row, 3, new QTableWidgetItem(ProcessManagerWindow::ram_text(e.rss)));
    }
    for (QTableWidget* t : window._all_tables())
        t->setUpdatesEnabled(true);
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

// A new window, shown without scanning this machine.
std::unique_ptr<ProcessManagerWindow> quiet_window()
{
    auto window = std::make_unique<ProcessManagerWindow>(nullptr);
    window->timer->stop();
    window->_closing = true;
    window->show();
    window->_closing = false;
    return window;
}

struct Check {
    const char* what;
    double ours, baseline, target;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    init_foundation();
    std::vector<Check> checks;

    {
        ProcessManagerWindow window(nullptr);
        auto platform = platform::current();
        CpuSamples samples;
        const double scan = median_ms(15, {}, [&] {
            auto outcome = window._scan_snapshot(samples, QStringLiteral("eng"), platform);
            samples = outcome.samples;
        });
        platform::PosixCommandRunner runner(
            {platform::PosixCommandRunner::splitSearchPath(std::getenv("PATH") ? std::getenv("PATH") : ""), {}, false});
        platform::CommandSpec ps;
        ps.program = "ps";
        ps.args = {"-e", "-o", "pid=,ppid=,rss=,time=,comm="};
        const double baseline = median_ms(15, {}, [&] { (void)runner.run(ps); });
        checks.push_back({"scan vs ps", scan, baseline, 1.2});
    }

    const QList<ProcessSnapshotEntry> first = entries(1000);
    std::vector<std::unique_ptr<ProcessManagerWindow>> windows;
    const double fresh = median_ms(
        9,
        [&] {
            windows.clear();  // the last run's window goes outside the timing
            windows.push_back(quiet_window());
            settle();
        },
        [&] {
            fill_fresh(*windows.back(), first);
            settle();
        });
    const double first_merge = median_ms(
        9,
        [&] {
            windows.clear();
            windows.push_back(quiet_window());
            settle();
        },
        [&] {
            windows.back()->_apply_snapshot(first);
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
        const double merge = median_ms(
            9, [&] { next = entries(1000, 20, round++); },
            [&] {
                window._apply_snapshot(next);
                settle();
            });
        checks.push_back({"merge (5 % changed) vs fresh tables", merge, fresh, 0.3});

        const QStringList themes = THEMES().names();
        int turn = 0;
        const double theme = median_ms(9, {}, [&] {
            window.apply_theme(themes[++turn % themes.size()], QStringLiteral("eng"));
            settle();
        });
        checks.push_back({"theme switch vs first merge", theme, first_merge, 1.0});
    }

    bool ok = true;
    for (const Check& c : checks) {
        const double ratio = c.ours / c.baseline;
        const bool met = ratio <= c.target;
        ok = ok && met;
        std::printf("%-40s %9.3f ms vs %9.3f ms  ratio %.2f (target <= %.1f) %s\n", c.what, c.ours, c.baseline, ratio,
                    c.target, met ? "ok" : "MISSED");
    }
    return ok ? 0 : 1;
}
