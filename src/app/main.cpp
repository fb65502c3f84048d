#include "app/main_window.h"
#include "app/self_test.h"
#include "app/signal_closer.h"
#include "app/startup.h"
#include "app/termination_signals.h"

#include "core/foundation.h"
#include "core/settings.h"
#include "core/ui_scale.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>

#include <cstdio>
#include <exception>

namespace {

// Destroys every main window before the application object goes: each window stops and
// joins its monitors' threads in its destructor, so the process always ends cleanly.
struct MainWindowsReaper {
    ~MainWindowsReaper()
    {
        QList<QPointer<zaruza::MainWindow>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<zaruza::MainWindow*>(widget))
                windows.append(window);
        }
        for (const QPointer<zaruza::MainWindow>& window : windows)
            delete window.data();
    }
};

// The self-test checks that every page comes up; on a machine without a display (no X or
// Wayland display named, no platform chosen) it draws offscreen instead of failing in the
// platform plugin.
void choose_platform_for_self_test(int argc, char** argv)
{
    bool self_test = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--self-test")
            self_test = true;
        else if (arg == "-platform" || arg.startsWith("-platform="))
            return;
    }
    if (self_test && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int run(int argc, char** argv)
{
    using namespace zaruza;
    // Before any thread starts, so that every thread inherits the hold and a termination
    // signal always waits for the window's thread.
    hold_termination_signals();
    // The application's identity on the desktop, before anything else.
    QGuiApplication::setDesktopFileName(QStringLiteral("Dazor0Edav.ZARUZA"));
    init_foundation();

    const Settings settings = load_settings();
    set_ui_scale_mode(settings.contains("ui_scale") ? settings.text("ui_scale") : QStringLiteral("standard"));

    choose_platform_for_self_test(argc, argv);
    QApplication app(argc, argv);
    MainWindowsReaper reaper;
    // Before the window exists, so that a termination signal always closes it in order.
    SignalCloser closer(stderr, [] { QCoreApplication::quit(); });
    TerminationSignals termination([&closer](int signal_number) { closer.close_for_signal(signal_number); });
    configure_application(settings);

    auto* window = new MainWindow();
    set_current_main_window(window);

    if (QApplication::arguments().contains(QStringLiteral("--self-test"))) {
        if (const auto error = run_self_test(*window)) {
            std::fprintf(stderr, "%s\n", qPrintable(*error));
            return 1;
        }
        window->close();
        return 0;
    }
    window->show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "unknown error during start-up\n");
        return 1;
    }
}
