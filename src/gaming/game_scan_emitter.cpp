/*
 * Registers the types a finished signal needs to cross threads.
 */
#include "gaming/game_scan_emitter.h"

namespace zaruza {

GameScanEmitter::GameScanEmitter(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<GameEntry>();
    qRegisterMetaType<GameList>();
}

}  // namespace zaruza
