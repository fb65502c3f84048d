#pragma once

// Test helper: a temporary program folder holding a copy of the built program and its assets,
// the way the program is installed.

#include "../tools/patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace program_folder {

inline bool copy_tree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// Copies the program and its assets into dir and makes a private runtime folder there;
// returns the program's path, or an empty text when the folder cannot be prepared.
inline QString prepare(const QTemporaryDir& dir)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString program = dir.filePath(QStringLiteral("zaruza"));
    if (!dir.isValid() || !QFile::copy(bin + QStringLiteral("/zaruza"), program)
        || !QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner)
        || !copy_tree(bin + QStringLiteral("/assets"), dir.filePath(QStringLiteral("assets"))))
        return QString();
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime))
        return QString();
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// The test's own environment with the folder's runtime directory and no self-test break.
inline QProcessEnvironment environment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("ZARUZA_SELF_TEST_BREAK"));
    return env;
}

// Starts the folder's program with env, run from the folder and reading nothing; false when it
// did not start.
inline bool start(QProcess& process, const QString& program, const QTemporaryDir& dir, const QProcessEnvironment& env,
                  const QStringList& args = {})
{
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    return process.waitForStarted(test_patience::HANG_MS);
}

// The ceiling of a whole run of the program: its start, every page it builds and its close.
inline constexpr int PROGRAM_RUN_MS = 4 * test_patience::HANG_MS;

// Runs `program --self-test` to its end; false when it did not start or did not end in time.
inline bool run_self_test(QProcess& process, const QString& program, const QTemporaryDir& dir,
                          const QProcessEnvironment& env)
{
    return start(process, program, dir, env, {QStringLiteral("--self-test")})
        && process.waitForFinished(PROGRAM_RUN_MS);
}

}  // namespace program_folder
