#pragma once

// Test helpers for the stand-in tool: install it under the Windows tool names in a folder
// that a runner then gets as its whole search path, script it, and read back its calls.
//
//   QTemporaryDir dir;
//   installStandInTools(dir.path());
//   setStandInBehaviour(dir.path(), "netsh", "elevation=1\n");
//   PosixCommandRunner::Options o;  o.searchPath = {dir.path().toStdString()};
//   ... run ...
//   readStandInCalls(dir.path())  ->  {{"netsh", "interface", "tcp", ...}, ...}

#include "signal_sets.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

inline const QStringList& standInToolNames()
{
    static const QStringList names{"powercfg", "netsh", "powershell", "powershell.exe", "explorer.exe"};
    return names;
}

// Copies the stand-in into `folder` under every tool name (or the given ones). The test
// executables and the stand-in are built into the same folder.
inline bool installStandInTools(const QString& folder, const QStringList& names = standInToolNames())
{
    const QString tool = QCoreApplication::applicationDirPath() + "/zaruza_fake_tool";
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& name : names) {
        const QString target = folder + "/" + name;
        QFile::remove(target);
        if (!QFile::copy(tool, target) || !QFile::setPermissions(target, QFile::permissions(tool)))
            return false;
    }
    return true;
}

inline bool writeStandInFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile f(folder + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// "key=value" lines: exit=N, sleep_ms=N, sleep_if=ARG (sleep only when an argument is ARG),
// sleep_after_change=1 (sleep after the change, before the answer),
// ignore_term=1, denied=1, elevation=1, grandchild_ms=N, scheme_min=unchanged/missing/unreadable
// (powercfg), note_signals=1 (its signal state, read back with standInSignalSet), note_fds=1
// (its descriptors, read back with standInDescriptors).
inline bool setStandInBehaviour(const QString& folder, const QString& tool, const QByteArray& lines)
{
    return writeStandInFile(folder, tool + ".behaviour", lines);
}

// Exact bytes the tool writes instead of its own output.
inline bool setStandInOutput(const QString& folder, const QString& tool, const QByteArray& out,
                             const QByteArray& err = {})
{
    bool ok = writeStandInFile(folder, tool + ".stdout", out);
    if (!err.isEmpty())
        ok = writeStandInFile(folder, tool + ".stderr", err) && ok;
    return ok;
}

// Removes every script, state and log file, keeping the installed tools.
inline void resetStandIns(const QString& folder)
{
    for (const QString& n : QDir(folder).entryList(QDir::Files))
        if (!standInToolNames().contains(n))
            QFile::remove(folder + "/" + n);
}

// The "SigBlk" or "SigIgn" set the tool started with (note_signals=1), as bits numbered from
// signal 1; none until it has written them.
inline std::optional<quint64> standInSignalSet(const QString& folder, const QString& tool, const QByteArray& field)
{
    QFile f(folder + "/" + tool + ".signals");
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return signal_set_in(f.readAll(), field);
}

// The descriptors the tool started with (note_fds=1), each with what it names ("/dev/null",
// "pipe:[123]"); none until it has written them.
inline std::optional<QMap<int, QString>> standInDescriptors(const QString& folder, const QString& tool)
{
    QFile f(folder + "/" + tool + ".fds");
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QMap<int, QString> descriptors;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0)
            descriptors.insert(line.left(blank).toInt(), QString::fromUtf8(line.mid(blank + 1)));
    }
    return descriptors;
}

// How many live processes run a stand-in of `folder`, its own children included (a zombie
// runs nothing: Linux no longer names its executable).
inline int standInProcesses(const QString& folder)
{
    const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
    int n = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().startsWith(prefix))
            ++n;
    }
    return n;
}

// Every call so far, each as its exact arguments with the tool name first.
inline QList<QList<QByteArray>> readStandInCalls(const QString& folder)
{
    QFile f(folder + "/calls.log");
    QList<QList<QByteArray>> calls;
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    const QByteArray data = f.readAll();
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0)
            break;
        const int count = data.mid(pos, nl - pos).toInt();
        pos = nl + 1;
        QList<QByteArray> call;
        for (int i = 0; i < count && pos < data.size(); ++i) {
            const qsizetype colon = data.indexOf(':', pos);
            if (colon < 0)
                return calls;
            const int len = data.mid(pos, colon - pos).toInt();
            call.append(data.mid(colon + 1, len));
            pos = colon + 1 + len + 1;
        }
        calls.append(call);
    }
    return calls;
}
