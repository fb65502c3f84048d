#include "app/termination_signals.h"

#include <QSocketNotifier>
#include <QString>

#include <array>
#include <csignal>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace zaruza {
namespace {

constexpr std::array<int, 3> HANDLED_SIGNALS{SIGTERM, SIGINT, SIGHUP};

sigset_t handled_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : HANDLED_SIGNALS)
        sigaddset(&set, signal_number);
    return set;
}

// What the hold replaced, put back only when the signals cannot be read after all. GUI thread
// only.
struct Hold {
    bool held = false;
    sigset_t previous_mask;
    struct sigaction previous_actions[HANDLED_SIGNALS.size()];
};
Hold g_hold;

// The descriptor of the one instance that reads the signals.
int g_signal_fd = -1;

void let_go()
{
    if (!g_hold.held)
        return;
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i)
        ::sigaction(HANDLED_SIGNALS[i], &g_hold.previous_actions[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &g_hold.previous_mask, nullptr);
    g_hold.held = false;
}

}  // namespace

bool hold_termination_signals()
{
    if (g_hold.held)
        return true;
    const sigset_t set = handled_set();
    if (::pthread_sigmask(SIG_BLOCK, &set, &g_hold.previous_mask) != 0)
        return false;
    // Held first, then the action: a signal the parent set to be ignored would be discarded
    // instead of waiting, and a held signal never runs its default action.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i)
        ::sigaction(HANDLED_SIGNALS[i], &action, &g_hold.previous_actions[i]);
    g_hold.held = true;
    return true;
}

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
    if (g_signal_fd >= 0 || !hold_termination_signals())
        return;
    const sigset_t set = handled_set();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        let_go();
        return;
    }
    g_signal_fd = m_fd;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::_drain);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    g_signal_fd = -1;
}

void TerminationSignals::_drain()
{
    signalfd_siginfo records[8];
    for (;;) {
        const ssize_t n = ::read(m_fd, records, sizeof records);
        if (n < static_cast<ssize_t>(sizeof(signalfd_siginfo)))
            break;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof(signalfd_siginfo); ++i) {
            if (m_on_signal)
                m_on_signal(static_cast<int>(records[i].ssi_signo));
        }
    }
}

}  // namespace zaruza
