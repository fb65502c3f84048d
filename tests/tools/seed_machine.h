#pragma once

// Seeds a simulated machine under `root` with the project's script, the stand-in programs
// taken from the test executables' folder. Returns an empty text on success, otherwise what
// went wrong. The including test defines ZARUZA_SOURCE_DIR (the source tree).

#include "patience.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString seedSimMachine(const QString& root, const QStringList& options = {})
{
    QProcess seed;
    seed.start(QStringLiteral("bash"),
               QStringList{QStringLiteral(ZARUZA_SOURCE_DIR "/tools/seed-sim-machine.sh"), QStringLiteral("--root"),
                           root, QStringLiteral("--bin"), QCoreApplication::applicationDirPath()}
                   + options);
    if (!seed.waitForFinished(3 * test_patience::HANG_MS))  // a script of many steps
        return QStringLiteral("the seed script did not end");
    if (seed.exitStatus() != QProcess::NormalExit || seed.exitCode() != 0) {
        const QString error = QString::fromUtf8(seed.readAllStandardError());
        return error.isEmpty() ? QStringLiteral("the seed script failed") : error;
    }
    return {};
}
