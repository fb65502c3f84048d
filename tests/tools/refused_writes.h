#pragma once

// Test helpers for files that cannot be written. While a FileWritesRefused lives, every byte
// this process writes to a file is refused ("File too large"), as a full disk would refuse it:
// the process's file-size limit is zero and the signal that limit raises is ignored. Whatever
// name a writer picks for its temporary file, its save fails and the target stays as it was.
//
//   { FileWritesRefused refused;  QVERIFY(!save_settings(values).ok); }
//
// runWithSystemCallsRefused makes chosen system calls fail on a thread of its own, for the
// steps of a save that a full disk does not refuse (the rename over the target, fsync, close).

#include <QDir>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <thread>
#include <vector>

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

// Every system call that renames a file (the C library's rename may use any of them).
inline std::vector<long> renameCalls()
{
    return {
#ifdef __NR_rename
        __NR_rename,
#endif
#ifdef __NR_renameat
        __NR_renameat,
#endif
        __NR_renameat2,
    };
}

// Makes the system calls `calls` fail with `error` on the calling thread from now on (and in
// what it starts); every other call goes through. A seccomp filter, which cannot be lifted:
// install it only on a thread or in a child process of its own. False when it cannot be
// installed (or this build's architecture is not known here).
inline bool refuseSystemCalls(const std::vector<long>& calls, int error)
{
#if defined(__x86_64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    constexpr std::uint32_t arch = 0;
#endif
    if (arch == 0 || calls.empty())
        return false;
    std::vector<struct sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),  // another architecture's calls: not ours
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    };
    for (const long call : calls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (std::uint32_t(error) & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    struct sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs `work` on a thread of its own on which `calls` fail with `error`, and waits for it to
// end; the filter ends with that thread. False, and `work` not run, where the calls cannot
// be refused.
template <class Work>
bool runWithSystemCallsRefused(const std::vector<long>& calls, int error, Work&& work)
{
    bool refused = false;
    std::thread([&] {
        refused = refuseSystemCalls(calls, error);
        if (refused)
            work();
    }).join();
    return refused;
}
