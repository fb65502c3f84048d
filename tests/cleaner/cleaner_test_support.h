#pragma once

// A temporary simulated machine for the Cleaner's tests: drive C: in a temporary folder,
// reached through the real Linux file system with deleting allowed only inside it, and a
// fake environment, process table and window list.

#include "platform/act_scope.h"
#include "platform/linux/linux_file_system.h"
#include "platform/path_map.h"
#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_platform_builder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace cleaner_test {

using namespace zaruza::platform;
using namespace zaruza::platform::testing;

inline constexpr const char* LOCAL = "C:\\Users\\player\\AppData\\Local";

struct SimulatedMachine {
    QTemporaryDir dir;
    QString root;  // resolved host folder of the machine
    FakePlatformBuilder builder;
    std::shared_ptr<Platform> platform;

    bool init()
    {
        if (!dir.isValid())
            return false;
        auto made = SimMachine::initialise(dir.filePath(QStringLiteral("machine")).toStdString());
        if (!made.ok())
            return false;
        root = QString::fromStdString(*made);
        platform = builder.buildMutable();
        platform->files = std::make_shared<LinuxFileSystem>(PathMap::simulated(*made), ActScope::under(*made));
        builder.env().set("LOCALAPPDATA", LOCAL);
        builder.env().set("WINDIR", "C:\\Windows");
        builder.env().setHomeFolder(std::string("C:\\Users\\player"));
        builder.env().setCurrentDirectory("C:\\Users\\player");
        return true;
    }

    // Host path of a path on drive C: given with forward slashes ("Users/player").
    QString host(const QString& relative) const { return root + QStringLiteral("/C/") + relative; }
    // A path outside the machine, in the same temporary folder.
    QString outside(const QString& relative) const { return dir.filePath(QStringLiteral("outside/") + relative); }
};

inline bool write_bytes(const QString& path, qint64 size, char fill = 'x')
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(QByteArray(size, fill)) == size;
}

inline bool make_link(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).path());
    return ::symlink(target.toUtf8().constData(), link.toUtf8().constData()) == 0;
}

// Every entry below `root` except those below one of `skipped`, with its type, size, link
// target, mode and content, as one hash.
inline QByteArray tree_checksum(const QString& root, const QStringList& skipped = {})
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        bool skip = false;
        for (const QString& s : skipped)
            skip = skip || path == s || path.startsWith(s + QLatin1Char('/'));
        if (skip)
            continue;
        struct stat st {};
        if (::lstat(path.toUtf8().constData(), &st) != 0)
            continue;
        QString line = path + QLatin1Char('|') + QString::number(st.st_mode, 8) + QLatin1Char('|');
        if (S_ISLNK(st.st_mode)) {
            line += QFileInfo(path).symLinkTarget();
        } else if (S_ISREG(st.st_mode)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                line += QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        }
        lines << line;
    }
    lines.sort();
    return QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex();
}

}  // namespace cleaner_test
