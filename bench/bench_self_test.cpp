// The program's "--self-test" run against the bare styled window built once: the same
// start-up (settings, scale, application, fonts, style), one main window built, themed
// and closed, and nothing else. Both sides are whole processes started the same way
// (posix_spawn, offscreen, output to the null device) from the same program folder, in
// interleaved rounds whose order alternates; medians are compared.
// Target: the self-test takes at most 2.5 times as long as the bare window.
// Prints the ratio and exits with 1 when it misses the target.
// Run with "--bare" it is the comparator itself.

#include "app/main_window.h"
#include "app/startup.h"
#include "core/foundation.h"
#include "core/settings.h"
#include "core/ui_scale.h"

#include "bench_support.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The program's own start-up up to the built window, which is then closed and released.
int bare_window(int argc, char** argv)
{
    using namespace zaruza;
    init_foundation();
    const Settings settings = load_settings();
    set_ui_scale_mode(settings.contains("ui_scale") ? settings.text("ui_scale") : QStringLiteral("standard"));
    QApplication app(argc, argv);
    configure_application(settings);
    auto* window = new MainWindow();
    window->close();
    delete window;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bare_window(argc, argv);

    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string program = (self.parent_path() / "zaruza").string();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const std::vector<std::string> offscreen{"QT_QPA_PLATFORM=offscreen"};

    bool failed = false;
    const auto run = [&](const std::string& path, const char* arg) {
        failed = failed || bench::run_process_ms(path, {arg}, offscreen) < 0;
    };
    const auto [self_test, bare] = bench::interleaved_medians(
        rounds, [&] { run(program, "--self-test"); }, [&] { run(self.string(), "--bare"); });
    if (failed) {
        std::fprintf(stderr, "a run of zaruza --self-test or of the bare window failed\n");
        return 1;
    }
    return bench::report({{"self-test vs bare styled window", self_test, bare, 2.5}});
}
