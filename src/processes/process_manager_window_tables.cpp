// The category tables: merging a snapshot in place, ticks, row clicks, filter and status.
#include "processes/process_manager_window.h"

#include "core/texts.h"
#include "core/themes.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "widgets/themed_check_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zaruza {

namespace {

// Fixed-point text of a value, independent of the locale; an exact half takes the even digit.
QString fixed(double value, int digits)
{
    // to_chars writes no terminating null, so the text's length comes from the end pointer it
    // returns. With one digit, 12.25 gives "12.2".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Runs its function when the scope ends, also when it ends by an exception.
template <class Fn>
class ScopeExit {
public:
    explicit ScopeExit(Fn fn) : m_fn(std::move(fn)) {}
    ~ScopeExit() { m_fn(); }
    // A copy would run the function a second time when it went out of scope, so copying is ruled
    // out.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Fn m_fn;
};

}  // namespace

QString ProcessManagerWindow::cpu_text(double percent) { return fixed(percent, 1) + QLatin1Char('%'); }

QString ProcessManagerWindow::ram_text(double megabytes)
{
    // The unit is chosen from the unrounded value: 1536 reads "1.5 GB", while 1023.7 is still
    // below the limit and reads "1024 MB".
    if (megabytes >= 1024.0)
        return fixed(megabytes / 1024.0, 1) + QStringLiteral(" GB");
    return fixed(megabytes, 0) + QStringLiteral(" MB");
}

std::tuple<QString, QString, QString> ProcessManagerWindow::_selection_colors() const
{
    // Until apply_theme() has set the colours pointer, the table is looked up by theme name. The
    // result is ordered box, check, border, as setThemeColors() takes it.
    const ThemeColors& c = colors ? *colors : THEMES().at(theme);
    const QString accent = theme == u"signature" ? c.green : theme == u"dark" ? c.ring : c.primary;
    return {c.primary_soft, accent, c.border_strong};
}

std::pair<QWidget*, ThemedCheckIndicator*> ProcessManagerWindow::_make_check_widget(QTableWidget*, const QString& key,
                                                                                    quint32 pid, bool is_protected)
{
    // Created without a parent, because setCellWidget() in _apply_snapshot() hands it to the
    // table. The indicator and layout belong to the host and go with it.
    auto* host = new QWidget;
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto* indicator = new ThemedCheckIndicator(host);
    indicator->setFixedSize(16, 16);
    indicator->setEnabled(!is_protected);
    const auto [box, check, border] = _selection_colors();
    indicator->setThemeColors(box, check, border);
    layout->addWidget(indicator);
    layout->addStretch(1);
    // The handler captures the pid and not the row, since a row's number changes whenever a row
    // above it is removed. _indicator_changed() looks up the current row itself.
    connect(indicator, &ThemedCheckIndicator::toggled, this,
            [this, key, pid](bool checked) { _indicator_changed(key, pid, checked); });
    return {host, indicator};
}

// Searches the name column for the pid stored under Qt::UserRole. Gives -1 for a null table or a
// pid that has no row.
int ProcessManagerWindow::_find_row(QTableWidget* table, quint32 pid) const
{
    if (!table)
        return -1;
    for (int row = 0; row < table->rowCount(); ++row)
        if (const QTableWidgetItem* item = table->item(row, 1); item && item->data(Qt::UserRole).toUInt() == pid)
            return row;
    return -1;
}

ThemedCheckIndicator* ProcessManagerWindow::_indicator_from_row(const QString& key, int row) const
{
    QTableWidget* table = table_for(key);
    if (!table)
        return nullptr;
    // The cell widget is the centring host from _make_check_widget(), so the indicator has to be
    // looked up among its children.
    QWidget* host = table->cellWidget(row, 0);
    return host ? host->findChild<ThemedCheckIndicator*>() : nullptr;
}

// Merges in place: rows of vanished processes go, kept rows are updated where they stand and new
// ones are added at the end. The set of ticked pids is rebuilt along the way.
void ProcessManagerWindow::_apply_snapshot(const QList<ProcessSnapshotEntry>& snapshot)
{
    if (_closing || !isVisible())
        return;
    // Kept aside because _selected is emptied below and refilled only with ticks that still hold.
    const QSet<quint32> checked = _selected;
    // The creation time each ticked row showed: a pid listed again with another one now
    // names a new process, which must not inherit the tick, whatever table it lands in.
    QHash<quint32, QVariant> ticked_created;
    for (const CategoryTable& category : _tables)
        for (int row = 0; row < category.table->rowCount(); ++row)
            if (const QTableWidgetItem* item = category.table->item(row, 1);
                item && checked.contains(item->data(Qt::UserRole).toUInt()))
                ticked_created.insert(item->data(Qt::UserRole).toUInt(), item->data(CREATE_TIME_ROLE));
    // A pid with no recorded row passes. If either creation time is missing, the process counts as
    // the same only when both are missing. Otherwise the times may differ by at most 1e-6, so
    // 100.0 against 100.5 is a new process and loses the tick.
    const auto same_process = [&](const ProcessSnapshotEntry& entry) {
        const auto it = ticked_created.constFind(entry.pid);
        if (it == ticked_created.constEnd())
            return true;
        if (!it->isValid() || !entry.create_time)
            return it->isValid() == entry.create_time.has_value();
        return std::abs(it->toDouble() - *entry.create_time) <= 1e-6;
    };
    // The lists point into the snapshot, which outlives this call. An entry whose category matches
    // no table gets no row, yet still counts in the total given to _update_status().
    QList<QList<const ProcessSnapshotEntry*>> grouped(_tables.size());
    for (const ProcessSnapshotEntry& entry : snapshot)
        for (int i = 0; i < _tables.size(); ++i)
            if (_tables[i].key == entry.category)
                grouped[i].append(&entry);
    _selected.clear();
    // Blocking a table's signals does not silence the indicators inside it. This flag does:
    // _indicator_changed() returns at once while it is set, so the setChecked() calls below cannot
    // alter the selection or the status.
    _updating_snapshot = true;
    try {
        // Declared inside the try block so that it runs before the handler below, and on the
        // normal path before the rows are filtered.
        ScopeExit release([this] {
            for (const CategoryTable& category : _tables) {
                category.table->blockSignals(false);
                category.table->setUpdatesEnabled(true);
            }
            _updating_snapshot = false;
        });
        for (int i = 0; i < _tables.size(); ++i) {
            const QString& key = _tables[i].key;
            QTableWidget* table = _tables[i].table;
            QList<const ProcessSnapshotEntry*>& entries = grouped[i];
            QSet<quint32> current;
            for (const ProcessSnapshotEntry* entry : entries)
                current.insert(entry->pid);
            table->blockSignals(true);
            table->setUpdatesEnabled(false);

            // Goes from the bottom up because removing a row shifts those below it. If row 3 goes,
            // the old row 4 takes its number, but that one has already been checked.
            for (int row = table->rowCount() - 1; row >= 0; --row)
                if (const QTableWidgetItem* item = table->item(row, 1);
                    item && !current.contains(item->data(Qt::UserRole).toUInt()))
                    table->removeRow(row);

            // Built only after the removals. From here on rows are just appended, so the stored
            // numbers stay right.
            QHash<quint32, int> row_by_pid;
            for (int row = 0; row < table->rowCount(); ++row)
                if (const QTableWidgetItem* item = table->item(row, 1))
                    row_by_pid.insert(item->data(Qt::UserRole).toUInt(), row);

            std::vector<std::pair<QString, const ProcessSnapshotEntry*>> ordered;
            ordered.reserve(entries.size());
            for (const ProcessSnapshotEntry* entry : entries)
                ordered.emplace_back(entry->name.toLower(), entry);
            // Names equal apart from case are ordered by pid: "beta" 40, "Alpha" 90 and "alpha" 12
            // come out as 12, 90, 40. The order shows only among newly appended rows, as kept rows
            // do not move.
            std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : a.second->pid < b.second->pid;
            });

            // New rows are appended in one step: inserting them one by one makes the view
            // recompute every row position for each new cell widget.
            int appended = table->rowCount();
            // With 3 kept rows and 2 new ones the table grows to 5, and the loop below fills rows
            // 3 and 4. A new pid listed twice is counted twice and also gets two rows there, so
            // count and rows agree.
            qsizetype new_rows = 0;
            for (const auto& [lower, entry] : ordered)
                new_rows += row_by_pid.contains(entry->pid) ? 0 : 1;
            if (new_rows > 0)
                table->setRowCount(appended + static_cast<int>(new_rows));

            for (const auto& [lower, entry] : ordered) {
                int row = row_by_pid.value(entry->pid, -1);
                ThemedCheckIndicator* indicator = nullptr;
                QTableWidgetItem* name_item = nullptr;
                if (row < 0) {
                    row = appended++;
                    auto [host, made] = _make_check_widget(table, key, entry->pid, entry->is_protected);
                    // The table takes ownership of the host here, and of the items through
                    // setItem().
                    table->setCellWidget(row, 0, host);
                    indicator = made;
                    name_item = new QTableWidgetItem(entry->name);
                    // The pid stored here is the row's identity: _find_row(), the removal pass and
                    // the click handler all read it back.
                    name_item->setData(Qt::UserRole, entry->pid);
                    auto* cpu_item = new QTableWidgetItem;
                    cpu_item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    auto* ram_item = new QTableWidgetItem;
                    ram_item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    table->setItem(row, 1, name_item);
                    table->setItem(row, 2, cpu_item);
                    table->setItem(row, 3, ram_item);
                } else {
                    name_item = table->item(row, 1);
                    name_item->setText(entry->name);
                    // A kept row keeps its indicator, but its protection may differ in the new
                    // snapshot.
                    indicator = _indicator_from_row(key, row);
                    if (indicator)
                        indicator->setEnabled(!entry->is_protected);
                }
                // The creation time goes with the process the row lists now.
                name_item->setData(CREATE_TIME_ROLE, entry->create_time ? QVariant(*entry->create_time) : QVariant());
                if (indicator) {
                    // A tick survives only if the pid was ticked before, is not protected now and
                    // still names the same process. The pid must be added to _selected by hand,
                    // because the toggled signal is ignored during the merge.
                    const bool tick = checked.contains(entry->pid) && !entry->is_protected && same_process(*entry);
                    indicator->setChecked(tick);
                    if (tick)
                        _selected.insert(entry->pid);
                }
                const QString figures[2] = {cpu_text(entry->cpu), ram_text(entry->rss)};
                // Column 2 takes figures[0] and column 3 figures[1]. Text that is already right is
                // not set again.
                for (int column = 2; column <= 3; ++column) {
                    QTableWidgetItem* item = table->item(row, column);
                    if (item && item->text() != figures[column - 2])
                        item->setText(figures[column - 2]);
                }
            }
        }
    } catch (...) {
        return;  // the tables are released; the next snapshot is merged as usual
    }
    // Has to follow the merge: appended rows start out visible, and a kept row may have a new
    // name.
    _filter_rows();
    _update_status(static_cast<int>(snapshot.size()));
}

void ProcessManagerWindow::_indicator_changed(const QString& key, quint32 pid, bool checked)
{
    if (_updating_snapshot)
        return;
    QTableWidget* table = table_for(key);
    if (!table)
        return;
    // The selection changes only if the pid still has a row with an enabled indicator, so a
    // protected process cannot enter it this way.
    const int row = _find_row(table, pid);
    if (row < 0)
        return;
    ThemedCheckIndicator* indicator = _indicator_from_row(key, row);
    if (!indicator || !indicator->isEnabled())
        return;
    if (checked)
        _selected.insert(pid);
    else
        _selected.remove(pid);
    int total = 0;
    // rowCount() includes rows hidden by the search, so the total does not depend on the filter.
    for (QTableWidget* each : _all_tables())
        total += each->rowCount();
    _update_status(total);
}

void ProcessManagerWindow::_process_cell_clicked(const QString& key, int row, int col)
{
    // Column 0 holds the indicator itself, which handles its own clicks.
    if (col == 0)
        return;
    QTableWidget* table = table_for(key);
    const QTableWidgetItem* item = table ? table->item(row, 1) : nullptr;
    if (!item)
        return;
    const auto platform = platform::current();
    if (!platform || !platform->processes)
        return;
    // The live name decides, so a pid that now names a protected process is never ticked.
    auto live = platform->processes->processName(item->data(Qt::UserRole).toUInt());
    // If the name cannot be read, the tick stays as it is.
    if (!live)
        return;
    if (_classify(QString::fromStdString(live.value())).second)
        return;
    ThemedCheckIndicator* indicator = _indicator_from_row(key, row);
    // click() is used so that the change arrives through the toggled signal, and
    // _indicator_changed() then updates the selection and the status.
    if (indicator && indicator->isEnabled())
        indicator->click();
}

void ProcessManagerWindow::_update_status(int total)
{
    if (!status)
        return;
    const TextTable& t = TEXTS().at(lang);
    // One selection set serves every table, and ticked rows hidden by the search are counted too.
    status->setText(fill(t[QStringLiteral("active_selected")],
                         {{QStringLiteral("total"), QString::number(total)},
                          {QStringLiteral("selected"), QString::number(_selected.size())}}));
}

void ProcessManagerWindow::_filter_rows()
{
    // Both sides are lower-cased and the query trimmed, so " Chr " finds "Chrome.exe". An empty
    // query shows every row. Hiding leaves ticks untouched.
    const QString q = search ? search->text().trimmed().toLower() : QString();
    for (QTableWidget* table : _all_tables()) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* item = table->item(row, 1);
            const QString name = item ? item->text().toLower() : QString();
            table->setRowHidden(row, !q.isEmpty() && !name.contains(q));
        }
    }
}

}  // namespace zaruza
