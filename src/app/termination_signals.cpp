#include "app/termination_signals.h"

#include "platform/linux/start_signals.h"

#include <QSocketNotifier>
#include <QString>

#include <algorithm>
#include <array>
#include <csignal>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace zaruza {
namespace {

constexpr std::array<int, 3> HANDLED_SIGNALS{SIGTERM, SIGINT, SIGHUP};

// What the hold replaced, put back only when the signals cannot be read after all, and which
// signals it holds. GUI thread only.
struct Hold {
    bool held = false;
    sigset_t taken;  // those not ignored on entry
    sigset_t previous_mask;
};
Hold g_hold;

// The descriptor of the one instance that reads the signals.
int g_signal_fd = -1;

void let_go()
{
    if (!g_hold.held)
        return;
    ::pthread_sigmask(SIG_SETMASK, &g_hold.previous_mask, nullptr);
    g_hold.held = false;
}

}  // namespace

bool hold_termination_signals()
{
    if (g_hold.held)
        return true;
    // A signal ignored on entry stays ignored, as Unix programs leave it: started under nohup,
    // the end of the terminal's session must not close the program, nor reach what it starts.
    // Such a signal is neither held nor read (held, Linux would keep it pending for the
    // reader). Asked first, so that the start state is read before anything changes it.
    const std::vector<int>& ignored = platform::signalsIgnoredAtStart();
    sigemptyset(&g_hold.taken);
    for (const int signal_number : HANDLED_SIGNALS) {
        if (std::find(ignored.begin(), ignored.end(), signal_number) == ignored.end())
            sigaddset(&g_hold.taken, signal_number);
    }
    // Held, a signal waits for the window's thread instead of running its default action.
    if (::pthread_sigmask(SIG_BLOCK, &g_hold.taken, &g_hold.previous_mask) != 0)
        return false;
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
    m_fd = ::signalfd(-1, &g_hold.taken, SFD_NONBLOCK | SFD_CLOEXEC);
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
