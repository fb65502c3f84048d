#include "app/termination_signals.h"

#include <QSocketNotifier>
#include <QString>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace zaruza {
namespace {

constexpr std::array<int, 3> HANDLED_SIGNALS{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read on the GUI thread.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[HANDLED_SIGNALS.size()];

extern "C" void on_termination_signal(int signal_number)
{
    // Only async-signal-safe calls here: one write, with errno kept for the interrupted code.
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    if (g_pipe[1] >= 0)
        (void)::write(g_pipe[1], &byte, 1);
    errno = saved_errno;
}

bool make_pipe()
{
    if (::pipe(g_pipe) != 0)
        return false;
    for (const int fd : g_pipe) {
        const int status = ::fcntl(fd, F_GETFL);
        // Non-blocking on both ends: a full pipe drops a signal instead of blocking the handler.
        if (status < 0 || ::fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
            return false;
    }
    return true;
}

void close_pipe()
{
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

}  // namespace

QString termination_signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal_number);
    }
}

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal, QObject* parent)
    : QObject(parent), m_on_signal(std::move(on_signal))
{
    if (g_pipe[0] >= 0 || !make_pipe()) {
        close_pipe();
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::_drain);

    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i) {
        if (::sigaction(HANDLED_SIGNALS[i], &action, &g_previous[i]) != 0) {
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(HANDLED_SIGNALS[j], &g_previous[j], nullptr);
            delete m_notifier;
            m_notifier = nullptr;
            close_pipe();
            return;
        }
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i)
        ::sigaction(HANDLED_SIGNALS[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    close_pipe();
}

void TerminationSignals::_drain()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (m_on_signal)
                m_on_signal(bytes[i]);
        }
    }
}

}  // namespace zaruza
