#include "core/background_job.h"

#include <QThread>

#include <cstdio>
#include <exception>
#include <string>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace zaruza {

void set_current_thread_name(const char* name)
{
#if defined(__linux__)
    const std::string cut = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
#else
    (void)name;
#endif
}

#if defined(__SANITIZE_THREAD__)
#define ZARUZA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZARUZA_THREAD_SANITIZER 1
#endif
#endif

#if defined(ZARUZA_THREAD_SANITIZER)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
QtPostScope::QtPostScope() { __tsan_ignore_thread_begin(); }
QtPostScope::~QtPostScope() { __tsan_ignore_thread_end(); }
#else
QtPostScope::QtPostScope() = default;
QtPostScope::~QtPostScope() = default;
#endif

bool JobControl::wait_for_wake()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_woken || m_stop.load(); });
    m_woken = false;
    return !m_stop.load();
}

void JobControl::deliver(std::function<void()> fn)
{
    if (m_stop.load() || !fn)
        return;
    // The relay lives on the GUI thread, so the call below runs there; the receiver and the
    // stop flag are checked again at that moment, not now. The call keeps this control
    // alive: a later run of the job has a control of its own, and this one may be gone by
    // the time the call runs. Qt's event queue orders the posting before the call with locks
    // of its own, which ThreadSanitizer cannot see; the hand-over lock, held while posting
    // and taken before the call reads anything posted, gives the same order in a form it
    // sees. One lock for every job: it is held only for the posting.
    static std::mutex handover;
    std::lock_guard posting(handover);
    const QtPostScope unchecked;
    QMetaObject::invokeMethod(
        m_relay,
        [self = shared_from_this(), fn = std::move(fn)] {
            {
                std::lock_guard received(handover);
            }
            if (self->m_stop.load() || !self->m_receiver)
                return;
            try {
                fn();
            } catch (...) {
                // A failing consumer must not take the event loop down.
            }
        },
        Qt::QueuedConnection);
}

BackgroundJob::BackgroundJob(QObject* receiver, QString thread_name)
    : m_receiver(receiver), m_thread_name(std::move(thread_name)), m_relay(std::make_unique<QObject>())
{
}

BackgroundJob::~BackgroundJob()
{
    request_stop();
    join();
    // Deliveries still queued go with the relay: Qt drops posted events of a deleted object.
    m_relay.reset();
}

bool BackgroundJob::start(std::function<void(JobControl& control)> fn, ErrorHandler on_error)
{
    if (m_running.load())
        return false;
    join();  // the previous run has returned; its thread may still be ending
    // A fresh control per run: a stop asked of an earlier run keeps silencing its deliveries.
    std::shared_ptr<JobControl> control(new JobControl);
    control->m_relay = m_relay.get();
    control->m_receiver = m_receiver;
    m_control = control;
    m_running = true;
    const QByteArray name = m_thread_name.toUtf8();
    try {
        m_thread = std::thread([this, control, name, fn = std::move(fn), on_error = std::move(on_error)]() mutable {
            set_current_thread_name(name.constData());
            QString failure;
            bool failed = false;
            try {
                fn(*control);
            } catch (const std::exception& error) {
                failed = true;
                failure = QString::fromUtf8(error.what());
            } catch (...) {
                failed = true;
                failure = QStringLiteral("unknown error");
            }
            if (failed && on_error)
                control->deliver([on_error, failure] { on_error(failure); });
            m_running = false;
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zaruza: the thread \"%s\" could not start: %s\n", name.constData(), error.what());
        m_running = false;
        m_control.reset();
        return false;
    }
    return true;
}

void BackgroundJob::wake()
{
    if (!m_control)
        return;
    {
        std::lock_guard lock(m_control->m_mutex);
        m_control->m_woken = true;
    }
    m_control->m_wake.notify_one();
}

void BackgroundJob::request_stop()
{
    if (!m_control)
        return;
    {
        std::lock_guard lock(m_control->m_mutex);
        m_control->m_stop = true;
    }
    m_control->m_wake.notify_all();
}

bool BackgroundJob::stop_requested() const { return m_control && m_control->stop_requested(); }

void BackgroundJob::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

OwnedQThread::OwnedQThread(const QString& thread_name, std::function<void()> stop_request)
    : m_stop_request(std::move(stop_request)), m_thread(std::make_unique<QThread>())
{
    // QThread names the system thread after its object name when it starts.
    m_thread->setObjectName(thread_name.left(15));
}

OwnedQThread::~OwnedQThread() { stop_and_join(); }

void OwnedQThread::stop_and_join()
{
    if (m_stop_request) {
        try {
            m_stop_request();
        } catch (...) {
        }
    }
    m_thread->quit();
    m_thread->wait();
}

}  // namespace zaruza
