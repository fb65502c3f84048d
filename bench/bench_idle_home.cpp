// The program's own CPU use while it sits idle on the home page, with both monitors running:
// user + system time from /proc/self/stat over a window (60 s unless an argument gives the
// seconds), as a share of one core. Target: under 0.5 %.

#include "app/main_window.h"
#include "app/startup.h"
#include "core/foundation.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/ui_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// utime + stime of this process, in seconds.
double own_cpu_seconds()
{
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {  // field 3 is the state
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace zaruza;
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    // A program folder of its own, so no settings file is written beside the build.
    QTemporaryDir base;
    init_foundation();
    const Settings settings = load_settings();
    set_ui_scale_mode(settings.contains("ui_scale") ? settings.text("ui_scale") : QStringLiteral("standard"));
    QApplication app(argc, argv);
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"), base.filePath("assets"));
    set_base_for_testing(base.path());
    configure_application(settings);

    auto window = std::make_unique<MainWindow>();
    window->show();

    double start_cpu = 0.0;
    QElapsedTimer wall;
    // Start measuring once the window is up and the first samples are in.
    QTimer::singleShot(3000, [&] {
        start_cpu = own_cpu_seconds();
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] { QApplication::quit(); });
    });
    QApplication::exec();

    const double cpu = own_cpu_seconds() - start_cpu;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double share = elapsed > 0 ? cpu / elapsed * 100.0 : 0.0;
    std::printf("idle on the home page: %.3f s CPU over %.1f s = %.3f %% of one core (target < 0.5 %%) %s\n", cpu,
                elapsed, share, share < 0.5 ? "OK" : "OVER");
    window.reset();
    return 0;
}
