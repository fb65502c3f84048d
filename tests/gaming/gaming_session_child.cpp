// A program that runs one gaming session on the simulated machine named by ZARUZA_SIM_ROOT,
// for tests that kill it part-way: every option ticked, the game given as a Windows path.
//
//   zaruza_gaming_session_child PROGRAM_FOLDER GAME_EXE [end]
//
// The session file is written in PROGRAM_FOLDER. With "end" the session is ended at once
// after it started. Exit code 0 when the session ran (and ended, when asked).

#include "boost/boost_page.h"
#include "core/paths.h"
#include "gaming/gaming_mode_page.h"

#include <QApplication>

using namespace zaruza;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    set_base_for_testing(args[1]);
    const QString game = args[2];
    const bool end = args.size() > 3 && args[3] == u"end";

    GamingModePage::open_file_dialog() = [game](QWidget*, const QString&, const QString&) { return game; };
    BoostPage boost;
    GamingModePage page(&boost,
                        Settings(Json{{"language", "eng"}, {"gaming_profile", "extreme"}, {"auto_game_scan", false}}));
    page._choose_game();
    page.start_session();
    if (!page.is_active())
        return 1;
    if (end) {
        page.end_session();
        if (page.record)
            return 1;
    }
    return 0;
}
