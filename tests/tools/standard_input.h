#pragma once

// Test helper: a pipe in place of this process's standard input for as long as it lives, so
// that a program started meanwhile shows whether it took this process's input ("pipe:[N]")
// or was given one of its own.

#include <fcntl.h>
#include <unistd.h>

class StandardInputReplaced {
public:
    StandardInputReplaced()
    {
        m_saved = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
        if (::pipe2(m_pipe, O_CLOEXEC) == 0)
            ::dup2(m_pipe[0], 0);  // inherited across exec, as a standard input is
    }
    ~StandardInputReplaced()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, 0);
            ::close(m_saved);
        } else if (m_pipe[0] != 0) {  // there was none: the pipe's end goes
            ::close(0);
        }
        for (const int end : m_pipe) {
            if (end >= 0)
                ::close(end);
        }
    }
    StandardInputReplaced(const StandardInputReplaced&) = delete;
    StandardInputReplaced& operator=(const StandardInputReplaced&) = delete;

private:
    int m_saved = -1;
    int m_pipe[2] = {-1, -1};
};
