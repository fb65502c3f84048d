#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class QThread;

namespace zaruza {

// Names the calling thread for debuggers and process listings. Linux keeps at most 15 bytes,
// so a longer name is cut to its first 15 ("ZARUZA-SystemHealth" shows as "ZARUZA-SystemHe").
void set_current_thread_name(const char* name);

// Held on a worker thread around a post to another thread's event queue: a queued call, or
// a signal emitted into a queued connection. Qt allocates the event and the copies of its
// arguments and writes the queue under a lock of its own, compiled without ThreadSanitizer,
// so to the sanitizer those writes race with the receiving thread's own posts and with its
// reading of the copies. They are Qt's, and inside the scope they go unchecked; so does
// anything a direct connection runs there, so hold it around the post alone. Does nothing
// outside a ThreadSanitizer build.
class QtPostScope {
public:
    QtPostScope();
    ~QtPostScope();
    QtPostScope(const QtPostScope&) = delete;
    QtPostScope& operator=(const QtPostScope&) = delete;
};

// What a running job sees of its owner: the stop request it polls, a wake-up it can wait
// for (for jobs that loop on requests), and the way back to the GUI thread.
class JobControl : public std::enable_shared_from_this<JobControl> {
public:
    bool stop_requested() const noexcept { return m_stop.load(); }

    // Blocks until the owner calls BackgroundJob::wake() or asks the job to stop. Returns
    // false when the job is to stop. A wake that came before the wait is not lost.
    bool wait_for_wake();

    // Runs fn on the GUI thread, later, unless the receiver is gone or a stop was asked for
    // by then. Safe to call from the job's thread at any time.
    void deliver(std::function<void()> fn);

private:
    friend class BackgroundJob;
    JobControl() = default;

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;  // guarded by m_mutex
    QObject* m_relay = nullptr;  // outlives the thread: the owner joins before deleting it
    QPointer<QObject> m_receiver;  // read on the GUI thread only
};

// Runs a function on a named thread of its own, one run at a time, and hands what it gives
// back to a receiver on the GUI thread, only while that receiver still exists and no stop
// was asked for. Anything the function throws is delivered as an error text. The destructor
// asks the job to stop and joins its thread, so no thread outlives its owner.
//
// Construct and use it on the GUI thread only.
class BackgroundJob {
public:
    using ErrorHandler = std::function<void(const QString& message)>;

    // thread_name: Linux keeps its first 15 bytes.
    BackgroundJob(QObject* receiver, QString thread_name);
    ~BackgroundJob();

    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts fn on a new thread. Returns false (and runs nothing) while an earlier run is
    // still going, or when the thread cannot be started. fn delivers what it has through
    // control.deliver(); on_error gets anything it throws.
    bool start(std::function<void(JobControl& control)> fn, ErrorHandler on_error = {});

    // Starts fn and delivers its return value to on_result (a thrown error to on_error).
    template <class Fn, class OnResult>
    bool run(Fn fn, OnResult on_result, ErrorHandler on_error = {})
    {
        return start(
            [fn = std::move(fn), on_result = std::move(on_result)](JobControl& control) mutable {
                auto result = fn(control);
                if (control.stop_requested())
                    return;
                control.deliver([on_result, result = std::move(result)]() mutable { on_result(std::move(result)); });
            },
            std::move(on_error));
    }

    // True from start() until the function has returned (its deliveries may still be queued).
    bool is_running() const noexcept { return m_running.load(); }
    // Wakes a job waiting in JobControl::wait_for_wake().
    void wake();
    // Asks the running job to stop; nothing it delivers afterwards reaches the receiver.
    // Never waits.
    void request_stop();
    bool stop_requested() const;
    // Waits for the thread to end. Does nothing when none runs.
    void join();

    const QString& thread_name() const { return m_thread_name; }

private:
    QPointer<QObject> m_receiver;
    QString m_thread_name;
    std::unique_ptr<QObject> m_relay;  // lives on the GUI thread; deliveries are posted to it
    std::shared_ptr<JobControl> m_control;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// A QThread without parent for a worker object moved onto it, owned the same way: the
// destructor tells the worker to stop (stop_request), ends the thread's event loop and waits
// for it, so the thread never outlives its owner.
class OwnedQThread {
public:
    explicit OwnedQThread(const QString& thread_name, std::function<void()> stop_request = {});
    ~OwnedQThread();

    OwnedQThread(const OwnedQThread&) = delete;
    OwnedQThread& operator=(const OwnedQThread&) = delete;

    QThread* get() const { return m_thread.get(); }
    QThread* operator->() const { return m_thread.get(); }
    // Asks the worker to stop, quits the event loop and waits for the thread to end.
    void stop_and_join();

private:
    std::function<void()> m_stop_request;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace zaruza
