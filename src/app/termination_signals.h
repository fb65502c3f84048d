#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zaruza {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so that the end of a desktop
// session or Ctrl+C in a terminal closes the window in order instead of ending the process at
// once. The handler only writes the signal's number to a pipe (the self-pipe pattern); the
// pipe's reading end wakes the event loop, which calls on_signal with that number. One
// instance per process; construct it after the application object.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void(int signal_number)> on_signal, QObject* parent = nullptr);
    // Puts the previous handlers back and closes the pipe.
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up; the signals then keep their
    // previous effect.
    bool is_installed() const { return m_installed; }

private:
    void _drain();

    std::function<void(int)> m_on_signal;
    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

// "SIGTERM", "SIGINT" or "SIGHUP"; "signal N" for any other number.
QString termination_signal_name(int signal_number);

}  // namespace zaruza
