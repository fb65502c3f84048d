#pragma once

#include "gaming/game_entry.h"

#include <QObject>

namespace zaruza {

// Carries one scan's result from the game-scan thread to the page on the GUI thread: made
// on the GUI thread as the page's child, so an emission from the scan thread is queued.
class GameScanEmitter : public QObject {
    Q_OBJECT

public:
    explicit GameScanEmitter(QObject* parent = nullptr);

signals:
    void finished(const zaruza::GameList& games);
};

}  // namespace zaruza
