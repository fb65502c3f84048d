#pragma once

// Decides which of two threads runs at a hand-over, so that a test can hold a gap open that a
// busy machine opens only now and then. `OneCpu` keeps the calling thread, and every thread it
// starts while it lives, on the one CPU it runs on now; a thread that then calls
// `run_only_when_others_wait()` gets that CPU only while the ordinary threads on it wait. A
// thread it wakes takes the CPU at once, so the waker stops right after waking it.
//
//   const OneCpu cpu;                        // on the window's thread
//   QVERIFY(cpu.holds());
//   gate.on_snapshot = [] { run_only_when_others_wait(); };   // on the worker

#include <sched.h>

class OneCpu {
public:
    OneCpu()
    {
        const int cpu = sched_getcpu();
        if (cpu < 0 || sched_getaffinity(0, sizeof m_before, &m_before) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        m_holds = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu()
    {
        if (m_holds)
            sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

    bool holds() const { return m_holds; }

private:
    cpu_set_t m_before{};
    bool m_holds = false;
};

// Gives the calling thread the idle policy: it runs only when no ordinary thread of its CPU
// wants to, and any of them woken takes the CPU from it. It yields at once: a thread keeps
// the rest of the turn it had, and would otherwise run on through it.
inline void run_only_when_others_wait()
{
    sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
    sched_yield();
}
