#pragma once

// A temporary simulated machine for the Cleaner's tests: drive C: in a temporary folder,
// reached through the real Linux file system with deleting allowed only inside it, and a
// fake environment, process table and window list.

#include "cleaner/cleaner_result.h"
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

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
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

// One entry of a host tree as it really is: names as raw bytes (not every name is UTF-8),
// links not followed.
struct RawEntry {
    mode_t mode = 0;
    qint64 size = 0;
    QByteArray detail;  // a link's target or a file's content hash
};
using RawTree = std::map<QByteArray, RawEntry>;

inline void read_raw_tree(const QByteArray& folder, RawTree& out)
{
    DIR* d = ::opendir(folder.constData());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        RawEntry entry{st.st_mode, static_cast<qint64>(st.st_size), {}};
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(path.constData(), target, sizeof target);
            entry.detail = QByteArray(target, n > 0 ? static_cast<int>(n) : 0);
        } else if (S_ISREG(st.st_mode)) {
            QFile f(QFile::decodeName(path));
            if (f.open(QIODevice::ReadOnly))
                entry.detail = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        out[path] = entry;
        if (S_ISDIR(st.st_mode))
            read_raw_tree(path, out);
    }
    ::closedir(d);
}

// Every entry below `root`, whatever its name holds.
inline RawTree raw_tree(const QString& root)
{
    RawTree out;
    read_raw_tree(QFile::encodeName(root), out);
    return out;
}

// Every entry below `root` except those below one of `skipped`, with its type, size, link
// target, mode and content, as one hash.
inline QByteArray tree_checksum(const QString& root, const QStringList& skipped = {})
{
    QList<QByteArray> skip;
    for (const QString& s : skipped)
        skip << QFile::encodeName(s);
    QByteArray lines;
    for (const auto& [path, entry] : raw_tree(root)) {
        bool skipped_here = false;
        for (const QByteArray& s : skip)
            skipped_here = skipped_here || path == s || path.startsWith(s + '/');
        if (skipped_here)
            continue;
        lines += path + '|' + QByteArray::number(entry.mode, 8) + '|' + entry.detail + '\n';
    }
    return QCryptographicHash::hash(lines, QCryptographicHash::Sha1).toHex();
}

// What a clean took from `before`: the folders that are gone, and every other entry that is
// gone as one file of its own size.
inline zaruza::CountTriple gone(const RawTree& before, const RawTree& after)
{
    zaruza::CountTriple out;
    for (const auto& [path, entry] : before) {
        if (after.count(path))
            continue;
        if (S_ISDIR(entry.mode)) {
            ++out.folders;
        } else {
            ++out.files;
            out.bytes += entry.size;
        }
    }
    return out;
}

}  // namespace cleaner_test
