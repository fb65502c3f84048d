#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zaruza {

// Holds SIGTERM, SIGINT and SIGHUP back in the calling thread and in every thread started
// from it afterwards, so that no thread can take one: each waits, pending, until the GUI
// thread reads it (TerminationSignals). Call it first in main, before anything starts a
// thread. A signal the parent process had set to be ignored (nohup) is left ignored, here
// and in every program this one starts (platform::signalsIgnoredAtStart, read here first).
// False when the signals could not be held; they then keep their previous effect.
bool hold_termination_signals();

// Turns SIGTERM, SIGINT and SIGHUP (those not ignored on entry) into a call on the GUI thread,
// so that the end of a desktop session or Ctrl+C in a terminal closes the window in order
// instead of ending the process at once. No handler runs: the signals are held
// (hold_termination_signals) and read from a signal descriptor whose readiness wakes the
// event loop, which calls on_signal with each number. One instance per process; construct it
// after the application object.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void(int signal_number)> on_signal, QObject* parent = nullptr);
    // Stops reading and drops what is still pending. The signals stay held until the process
    // ends: let go now, one that came during the rest of the shutdown would end it at once.
    ~TerminationSignals() override;

    // False when the signals could not be held or read; they then keep their previous effect.
    bool is_installed() const { return m_installed; }

private:
    void _drain();

    std::function<void(int)> m_on_signal;
    QSocketNotifier* m_notifier = nullptr;
    int m_fd = -1;
    bool m_installed = false;
};

// "SIGTERM", "SIGINT" or "SIGHUP"; "signal N" for any other number.
QString termination_signal_name(int signal_number);

}  // namespace zaruza
