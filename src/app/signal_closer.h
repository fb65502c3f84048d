#pragma once

#include <QObject>

#include <cstdio>
#include <functional>

namespace zaruza {

class MainWindow;

// What a termination signal does to the program: it closes the current main window exactly as
// its close button does, so that its shutdown steps run, and once the window has closed it
// ends the program (on_closed). Each step is told in a line of its own on `lines`.
//
// A window whose close waits for work that must not be cut (a Debloat removal) stays open and
// says why; it closes by itself once the work has ended, and the program then ends as well. A
// signal meanwhile asks again: one within a second of the held request is taken as that same
// request (a terminal's hang-up can come twice, a logout sends SIGTERM with SIGHUP), and the
// window says again that it waits; a later one cuts the work. Once the window has closed,
// further signals change nothing.
class SignalCloser : public QObject {
    Q_OBJECT

public:
    SignalCloser(std::FILE* lines, std::function<void()> on_closed, QObject* parent = nullptr);

    void close_for_signal(int signal_number);

private:
    void _closed();

    std::FILE* m_lines;
    std::function<void()> m_on_closed;
    bool m_closing = false;  // inside the window's close
    bool m_closed = false;
};

}  // namespace zaruza
