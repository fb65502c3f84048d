#pragma once

// Test helper: a copy of the stand-in app started as a child of the test, under any name.
// The test ends and reaps it itself, so no process it did not start is ever touched.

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
    bool waitReady(int ms = 5000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (QFile::exists(m_ready))
                return true;
            QTest::qSleep(5);
        }
        return false;
    }
    // Still running (a zombie counts as ended).
    bool running() const
    {
        if (m_pid <= 0 || m_reaped)
            return false;
        QFile stat(QString("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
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
