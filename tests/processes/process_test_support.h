#pragma once

// Shared set-up of the process manager tests: a program folder with the program's assets,
// fakes installed as the platform, a process table that can hold a scan at its enumeration,
// and snapshot entries written in one line.

#include "../app/app_test_support.h"
#include "../tools/patience.h"
#include "platform/testing/fake_platform_builder.h"
#include "processes/process_manager_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zaruza::process_test {

using platform::Pid;
using platform::ProcessInfo;

// Forwards to a fake table; `on_snapshot` runs inside every enumeration, on the scan's
// thread, and `hold()` keeps enumerations waiting until `release()`.
class GatedProcessTable : public platform::ProcessTable {
public:
    explicit GatedProcessTable(std::shared_ptr<platform::testing::FakeProcessTable> inner) : m_inner(std::move(inner))
    {
    }

    std::function<void()> on_snapshot;

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
        m_waiting = false;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_cv.notify_all();
    }
    bool waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    platform::Result<std::vector<ProcessInfo>> snapshot(unsigned fields) const override
    {
        {
            std::unique_lock lock(m_mutex);
            m_waiting = m_held;
            m_cv.wait(lock, [this] { return !m_held; });
        }
        if (on_snapshot)
            on_snapshot();
        return m_inner->snapshot(fields);
    }
    platform::Result<std::string> exePath(Pid pid) const override { return m_inner->exePath(pid); }
    platform::Result<Pid> parentPid(Pid pid) const override { return m_inner->parentPid(pid); }
    Pid ownPid() const override { return m_inner->ownPid(); }
    std::string ownExePath() const override { return m_inner->ownExePath(); }
    unsigned logicalCpuCount() const override { return m_inner->logicalCpuCount(); }
    platform::Result<std::unique_ptr<platform::ProcessHandle>> open(Pid pid) override { return m_inner->open(pid); }
    bool emptyWorkingSet(Pid pid) override { return m_inner->emptyWorkingSet(pid); }
    platform::Result<std::string> processName(Pid pid) const override { return m_inner->processName(pid); }

private:
    std::shared_ptr<platform::testing::FakeProcessTable> m_inner;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    mutable bool m_held = false;
    mutable bool m_waiting = false;
};

inline constexpr Pid kOwnPid = 4242;

// Fakes installed for the fixture's lifetime, the process table behind a gate; the program
// itself is pid 4242.
struct FakeMachine {
    platform::testing::FakePlatformBuilder fakes;
    std::shared_ptr<GatedProcessTable> gate = std::make_shared<GatedProcessTable>(fakes.processesPtr());
    std::unique_ptr<platform::ScopedPlatform> scope;

    FakeMachine()
    {
        auto built = fakes.buildMutable();
        built->processes = gate;
        processes().setOwnPid(kOwnPid);
        scope = std::make_unique<platform::ScopedPlatform>(built);
    }
    platform::testing::FakeProcessTable& processes() { return fakes.processes(); }

    void add(Pid pid, const std::string& name, double created = 1'699'999'000.0, std::uint64_t bytes = 0)
    {
        ProcessInfo info;
        info.pid = pid;
        info.name = name;
        info.createTime = created;
        info.residentBytes = bytes;
        info.parent = 1;
        processes().add(info);
    }
};

inline ProcessSnapshotEntry entry(quint32 pid, const QString& name, double cpu = 0.0, double rss = 0.0)
{
    ProcessSnapshotEntry e;
    e.pid = pid;
    e.name = name;
    std::tie(e.category, e.is_protected) = ProcessManagerWindow::_classify(name);
    e.cpu = cpu;
    e.rss = rss;
    e.create_time = 1'699'999'000.0;
    return e;
}

// A shown window without an owner whose timer is stopped and whose first scan is over, so
// a test merges the snapshots it wants.
inline std::unique_ptr<ProcessManagerWindow> shown_window()
{
    auto window = std::make_unique<ProcessManagerWindow>(nullptr);
    window->apply_theme(QStringLiteral("light"), QStringLiteral("eng"));
    window->show();
    window->timer->stop();
    if (!wait_until([&] { return !window->_scan_busy; }))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

// Answers the next modal dialog with `answer` once it is up; `seen` gets its label text.
inline void answer_dialog(std::function<void(QDialog&)> answer, QString* seen = nullptr)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        if (seen)
            *seen = dialog->findChild<QLabel*>()->text();
        answer(*dialog);
    });
    poll->start(10);
}

// While it lives, every modal dialog that comes up is refused and counted: a step that must
// open none fails at once instead of waiting on a dialog nobody answers.
class DialogRefuser {
public:
    DialogRefuser()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++m_refused;
                dialog->reject();
            }
        });
        m_poll.start(10);
    }
    int refused() const { return m_refused; }

private:
    QTimer m_poll;
    int m_refused = 0;
};

// The names of a table's rows, top to bottom.
inline QStringList row_names(QTableWidget* table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->item(row, 1) ? table->item(row, 1)->text() : QString());
    return names;
}

}  // namespace zaruza::process_test
