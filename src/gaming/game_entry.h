#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace zaruza {

// One installed game as the library scanner or the manual choice found it. Members are
// kept in this order wherever an entry is written out.
struct GameEntry {
    QString name;  // title shown to the user
    QString exe;  // the executable that starts the game; never empty
    QString provider;  // "Steam", "Epic", "EA", ... or the manual-choice label
    QString launch;  // "steam://rungameid/<appid>", or empty to run `exe` directly

    bool operator==(const GameEntry&) const = default;
};

using GameList = QList<GameEntry>;

}  // namespace zaruza

Q_DECLARE_METATYPE(zaruza::GameEntry)
Q_DECLARE_METATYPE(zaruza::GameList)
