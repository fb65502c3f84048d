#pragma once

// Which signals this process was started with set to be ignored, and what that means for the
// programs it starts.
//
// A signal ignored on entry (nohup ignores SIGHUP) is the parent's choice for the whole job:
// this process leaves it ignored, and so does every program it starts, as Unix programs do.
// Every other signal a child gets back at its default, whatever this process or a library
// has made of it since (a library that ignores SIGPIPE for its sockets, say).

#include <csignal>
#include <vector>

namespace zaruza::platform {

// The signals ignored when this process started, in ascending order. The first call reads
// them and later calls return the same: the program makes that call first in main, before
// anything can change a disposition.
const std::vector<int>& signalsIgnoredAtStart();

// `candidates` without the signals of `keptIgnored`: those a child is given back at their
// default, so that a kept one keeps the disposition it inherits.
sigset_t childSignalDefaults(sigset_t candidates, const std::vector<int>& keptIgnored);

}  // namespace zaruza::platform
