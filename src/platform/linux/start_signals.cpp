/*
 * Takes a one-time record of the ignored signals and removes such signals from the set a child
 * gets back at default.
 */
#include "platform/linux/start_signals.h"

namespace zaruza::platform {

const std::vector<int>& signalsIgnoredAtStart()
{
    static const std::vector<int> ignored = [] {
        std::vector<int> found;
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
            // With no new action given, sigaction only reads the disposition, so the scan changes
            // nothing.
            struct sigaction current {};
            // The C library's own signals are refused here; they are never ignored.
            if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
                found.push_back(signalNumber);
        }
        return found;
    }();
    return ignored;
}

sigset_t childSignalDefaults(sigset_t candidates, const std::vector<int>& keptIgnored)
{
    for (const int signalNumber : keptIgnored)
        sigdelset(&candidates, signalNumber);
    return candidates;
}

}  // namespace zaruza::platform
