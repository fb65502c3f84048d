#pragma once

// Test helper: a copy of the stand-in app started as a child of the test, under any name.
// The test ends and reaps it itself, so no process it did not start is ever touched.

#include "patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // Copies the stand-in app to `folder`/`name` (once) and starts it with `args`.
    ChildProcess(const QString& folder, const QString& name, std::vector<std::string> args = {})
    {
        QDir().mkpath(folder);
        m_exe = folder + "/" + name;
        if (!QFile::exists(m_exe)) {
            QFile::copy(QCoreApplication::applicationDirPath() + "/zaruza_fake_app", m_exe);
            QFile::setPermissions(m_exe, QFile::permissions(m_exe) | QFileDevice::ExeOwner);
        }
        m_ready = folder + "/" + name + "." + QString::number(++counter()) + ".ready";
        std::vector<std::string> store{name.toStdString()};
        store.insert(store.end(), args.begin(), args.end());
        store.push_back("--ready-file");
        store.push_back(m_ready.toStdString());
        std::vector<char*> argv;
        for (auto& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string exe = m_exe.toStdString();
        if (::posix_spawn(&m_pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    QString exe() const { return m_exe; }
    // Waits until the child has set up its signals and written its ready file; false at once
    // when it never started or ended without writing it.
    bool waitReady(int ms = test_patience::HANG_MS) const
    {
        return poll_for([this] { return QFile::exists(m_ready) || !running(); }, ms) && QFile::exists(m_ready);
    }
    // Still running (a zombie counts as ended).
    bool running() const
    {
        const char s = state();
        return s != 0 && s != 'Z' && s != 'X';
    }
    // Whether the child survives every signal sent to it so far, without a wait that a slow
    // machine could outlast. A signal that ends a process marks it as ending the moment it is
    // sent, and a process so marked drops every later signal: a stop sent now either stops the
    // child, which then has outlived them all, or is dropped while it ends. It runs on after.
    bool outlives_signals_so_far() const
    {
        if (!running() || ::kill(m_pid, SIGSTOP) != 0)
            return false;
        const bool stopped = poll_for([this] { return state() == 'T' || !running(); }) && state() == 'T';
        ::kill(m_pid, SIGCONT);
        return stopped;
    }
    // Reaps the child once it has ended; returns the wait status, or -1.
    int reap()
    {
        if (m_pid <= 0 || m_reaped)
            return -1;
        int status = 0;
        if (::waitpid(m_pid, &status, 0) == m_pid) {
            m_reaped = true;
            return status;
        }
        return -1;
    }
    void stop()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
    }

private:
    // The state letter of /proc/<pid>/stat, 0 when there is none (not started, reaped).
    char state() const
    {
        if (m_pid <= 0 || m_reaped)
            return 0;
        QFile stat(QString("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close > 0 && close + 2 < text.size() ? text[close + 2] : 0;
    }
    // Polls without running the event loop, so no timer of the code under test fires here.
    template <typename Predicate>
    static bool poll_for(Predicate done, int ms = test_patience::HANG_MS)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() >= ms)
                return false;
            QTest::qSleep(5);
        }
        return true;
    }
    static int& counter()
    {
        static int c = 0;
        return c;
    }
    pid_t m_pid = -1;
    bool m_reaped = false;
    QString m_exe;
    QString m_ready;
};
