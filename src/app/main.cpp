#include "app/main_window.h"

#include "core/fonts.h"
#include "core/foundation.h"
#include "core/settings.h"
#include "core/ui_scale.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

int run(int argc, char** argv)
{
    using namespace zaruza;
    init_foundation();

    const Settings settings = load_settings();
    set_ui_scale_mode(settings.text("ui_scale"));

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("Dazor0Edav.ZARUZA"));
    load_bundled_fonts();
    apply_language_direction(settings.contains("language") ? settings.text("language") : QStringLiteral("ita"));
    QApplication::setFont(ui_font(9));
    QApplication::setStyle(QStringLiteral("Fusion"));

    MainWindow window;
    if (QApplication::arguments().contains(QStringLiteral("--self-test")))
        return 0;
    window.show();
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
