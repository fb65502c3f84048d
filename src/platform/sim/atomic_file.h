#pragma once

// Small file helpers for the simulated machine's state files.

#include "platform/result.h"

#include <string>
#include <sys/types.h>

namespace zaruza::platform {

// Writes `bytes` to a new file of a unique name beside the target ("<target minus
// .json>.tmp.XXXXXX"), checks every byte went out, flushes it to disk, renames it over the
// target in one step and flushes the folder; the folder is created when missing. A failure
// leaves the previous target untouched. Writers in other processes that change the same
// file must also agree on a lock (see FileRegistry), or one's change may replace the other's.
Status writeFileAtomically(const std::string& target, const std::string& bytes, mode_t mode = 0644);

// Removes the temporary files that writeFileAtomically left beside `target` when a writer was
// killed midway. Only safe while holding the lock every writer of `target` takes.
void removeStaleTemporaries(const std::string& target);

// Appends one line (a line feed is added) with a single write, creating the file and its
// folder when needed; a link at the file's place is refused.
Status appendLine(const std::string& file, const std::string& line);

// The whole file, NotFound when it does not exist; refuses files over `maxBytes` and
// anything that is not a regular file.
Result<std::string> readWholeFile(const std::string& file, std::size_t maxBytes = 16 * 1024 * 1024);

}  // namespace zaruza::platform
