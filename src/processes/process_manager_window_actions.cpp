// The window's two actions: Open Location and End Processes.
#include "processes/process_manager_window.h"

#include "core/texts.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "widgets/themed_check_indicator.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>

namespace zaruza {

namespace {

using namespace std::chrono_literals;

// Whether the pid still names the process the row listed: a pid can be reused while a
// confirmation stays open or between two refreshes. An empty result means it does.
std::optional<QString> identity_mismatch(const platform::ProcessTable& table, const platform::ProcessHandle& handle,
                                         const SelectedRow& row)
{
    // A row shows "Unknown" for a process the system gives no name.
    const std::string listed_name = row.name == u"Unknown" ? std::string() : row.name.toStdString();
    const auto listed = platform::isListedProcess(table, handle, row.create_time, listed_name);
    if (!listed)
        return QString::fromStdString(listed.error().message);
    if (!*listed)
        return QStringLiteral("process %1 is no longer the listed process").arg(row.pid);
    return std::nullopt;
}

}  // namespace

QList<SelectedRow> ProcessManagerWindow::_selected_rows() const
{
    QList<SelectedRow> rows;
    for (const CategoryTable& category : _tables) {
        for (int r = 0; r < category.table->rowCount(); ++r) {
            const QTableWidgetItem* item = category.table->item(r, 1);
            const ThemedCheckIndicator* indicator = _indicator_from_row(category.key, r);
            if (!item || !indicator || !indicator->isChecked())
                continue;
            SelectedRow row;
            row.pid = item->data(Qt::UserRole).toUInt();
            row.name = item->text();
            row.key = category.key;
            row.row = r;
            if (const QVariant created = item->data(CREATE_TIME_ROLE); created.isValid())
                row.create_time = created.toDouble();
            rows.append(row);
        }
    }
    return rows;
}

void ProcessManagerWindow::open_selected_location()
{
    const QList<SelectedRow> rows = _selected_rows();
    const TextTable& t = TEXTS().at(lang);
    if (rows.size() != 1) {
        status->setText(t[QStringLiteral("select_one_process")]);
        return;
    }
    const SelectedRow& row = rows.front();
    const auto fail = [&](const QString& error) {
        status->setText(fill(t[QStringLiteral("location_error")], {{QStringLiteral("error"), error}}));
    };
    const auto platform = platform::current();
    if (!platform || !platform->processes || !platform->launcher)
        return fail(QStringLiteral("the process table is not available"));
    platform::ProcessTable& table = *platform->processes;

    auto handle = table.open(row.pid);
    if (!handle)
        return fail(QString::fromStdString(handle.error().message));
    if (auto mismatch = identity_mismatch(table, *handle.value(), row))
        return fail(*mismatch);
    auto path = table.exePath(row.pid);
    if (!path)
        return fail(QString::fromStdString(path.error().message));
    if (path.value().empty())
        return fail(QStringLiteral("the system gives no executable path for process %1").arg(row.pid));

    platform::LaunchSpec spec;
    spec.program = "explorer.exe";
    spec.argv = {"explorer.exe", "/select,", path.value()};
    spec.searchPath = true;
    auto started = platform->launcher->startDetached(spec);
    if (!started)
        return fail(QString::fromStdString(started.error().message));
    status->setText(t[QStringLiteral("location_opened")]);
}

void ProcessManagerWindow::end_selected()
{
    const QList<SelectedRow> rows = _selected_rows();
    const TextTable& t = TEXTS().at(lang);
    if (rows.isEmpty()) {
        status->setText(t[QStringLiteral("select_process")]);
        return;
    }
    QStringList first;
    for (int i = 0; i < std::min<qsizetype>(5, rows.size()); ++i)
        first.append(rows[i].name);
    QString names = first.join(QStringLiteral(", "));
    if (rows.size() > 5)
        names += fill(t[QStringLiteral("other_count")], {{QStringLiteral("count"), QString::number(rows.size() - 5)}});

    // On the heap with guards: the window may be closed, even deleted, while it is open.
    QPointer<ProcessManagerWindow> self(this);
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setWindowTitle(t[QStringLiteral("end_selected")]);
    dialog->setModal(true);
    dialog->setMinimumWidth(450);
    auto* layout = new QVBoxLayout(dialog);
    auto* message = new QLabel(fill(t[QStringLiteral("close_processes")], {{QStringLiteral("names"), names}}), dialog);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);  // process names are the system's text
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(t[QStringLiteral("cancel")], dialog);
    auto* confirm = new QPushButton(t[QStringLiteral("end_process")], dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    const int result = dialog->exec();
    if (!self)
        return;
    delete dialog.data();
    if (result != QDialog::Accepted || _closing)
        return;

    const auto platform = platform::current();
    int count = 0;
    if (platform && platform->processes) {
        platform::ProcessTable& table = *platform->processes;
        const platform::Pid own_pid = table.ownPid();
        for (const SelectedRow& row : rows) {
            if (row.pid == own_pid)
                continue;
            auto handle = table.open(row.pid);
            if (!handle)
                continue;
            platform::ProcessHandle& process = *handle.value();
            if (identity_mismatch(table, process, row) || _classify(row.name).second)
                continue;
            if (!process.terminate())
                continue;
            auto waited = process.wait(2000ms);
            if (!waited)
                continue;
            if (waited.value() == platform::WaitOutcome::TimedOut) {
                if (!process.kill())
                    continue;
                waited = process.wait(1000ms);
                if (!waited || waited.value() != platform::WaitOutcome::Exited)
                    continue;
            }
            ++count;
        }
    }
    _selected.clear();
    status->setText(fill(t[QStringLiteral("processes_closed")], {{QStringLiteral("count"), QString::number(count)}}));
    refresh_processes();
}

}  // namespace zaruza
