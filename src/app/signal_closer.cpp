#include "app/signal_closer.h"

#include "app/main_window.h"
#include "app/termination_signals.h"

namespace zaruza {

SignalCloser::SignalCloser(std::FILE* lines, std::function<void()> on_closed, QObject* parent)
    : QObject(parent), m_lines(lines), m_on_closed(std::move(on_closed))
{
}

void SignalCloser::close_for_signal(int signal_number)
{
    // A signal read while the window runs its shutdown steps (a step that serves events) is
    // the same request once more.
    if (m_closed || m_closing)
        return;
    std::fprintf(m_lines, "ZARUZA: %s received, closing the window\n",
                 qPrintable(termination_signal_name(signal_number)));
    std::fflush(m_lines);
    MainWindow* window = current_main_window();
    if (!window) {
        _closed();
        return;
    }
    // A close that waits ends with the window's own close, later.
    connect(window, &MainWindow::closed, this, &SignalCloser::_closed, Qt::UniqueConnection);
    m_closing = true;
    const bool closed = window->close();
    m_closing = false;
    if (closed) {
        _closed();
    } else if (window->close_waits_for_removal()) {
        std::fprintf(m_lines,
                     "ZARUZA: the window closes once the Debloat removal has ended; another signal ends "
                     "the removal now\n");
        std::fflush(m_lines);
    }
}

void SignalCloser::_closed()
{
    if (m_closed)
        return;
    m_closed = true;
    std::fprintf(m_lines, "ZARUZA: the window is closed\n");
    std::fflush(m_lines);
    if (m_on_closed)
        m_on_closed();
}

}  // namespace zaruza
