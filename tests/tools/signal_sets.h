#pragma once

// Test helpers: the signal sets of a process as Linux tells them in its status file
// ("SigBlk", "SigIgn", ...), as bits numbered from signal 1, and signals ignored or held back
// for a while.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <pthread.h>

#include <csignal>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// The set named `field` in the text of a status file; none when it is missing.
inline std::optional<quint64> signal_set_in(const QByteArray& status, const QByteArray& field)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(field + ':')) {
            bool read = false;
            const quint64 set = line.mid(field.size() + 1).trimmed().toULongLong(&read, 16);
            return read ? std::optional(set) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The set named `field` of /proc/<pid>[/task/<tid>]/status; none when it cannot be read.
inline std::optional<quint64> signal_set(const QString& status_path, const QByteArray& field)
{
    QFile status(status_path);
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    return signal_set_in(status.readAll(), field);
}

inline bool has_signal(quint64 set, int signal_number) { return set & (quint64(1) << (signal_number - 1)); }

// Ignores the given signals in this process for as long as it lives, then puts back what was
// there: a process that ignores signals it was not started with.
class SignalsIgnored {
public:
    explicit SignalsIgnored(std::initializer_list<int> signal_numbers)
    {
        for (const int signal_number : signal_numbers) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            struct sigaction previous {};
            if (::sigaction(signal_number, &ignore, &previous) == 0)
                m_previous.emplace_back(signal_number, previous);
        }
    }
    ~SignalsIgnored()
    {
        for (const auto& [signal_number, previous] : m_previous)
            ::sigaction(signal_number, &previous, nullptr);
    }
    SignalsIgnored(const SignalsIgnored&) = delete;
    SignalsIgnored& operator=(const SignalsIgnored&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

// Holds SIGTERM, SIGINT and SIGHUP back in the calling thread for as long as it lives, as the
// program holds them in all of its threads.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&held, signal_number);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~TerminationSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};
