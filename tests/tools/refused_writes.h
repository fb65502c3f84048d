#pragma once

// Test helpers for files that cannot be written. While a FileWritesRefused lives, every byte
// this process writes to a file is refused ("File too large"), as a full disk would refuse it:
// the process's file-size limit is zero and the signal that limit raises is ignored. Whatever
// name a writer picks for its temporary file, its save fails and the target stays as it was.
//
//   { FileWritesRefused refused;  QVERIFY(!save_settings(values).ok); }

#include <QDir>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

class FileWritesRefused {
public:
    FileWritesRefused()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = m_saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FileWritesRefused()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileWritesRefused(const FileWritesRefused&) = delete;
    FileWritesRefused& operator=(const FileWritesRefused&) = delete;

private:
    struct rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
};

// The temporary files of saves of `file` ("<name minus .json>.tmp.*") left in its folder.
inline QStringList temporariesBeside(const QString& folder, const QString& file)
{
    QString stem = file;
    if (stem.endsWith(QStringLiteral(".json")))
        stem.chop(5);
    return QDir(folder).entryList({stem + QStringLiteral(".tmp*")}, QDir::Files | QDir::Dirs | QDir::Hidden);
}
