#pragma once

// Small file helpers for the simulated machine's state files.

#include "platform/result.h"

#include <string>
#include <sys/types.h>

namespace zaruza::platform {

// Writes `bytes` to "<target minus .json>.tmp" (or "<target>.tmp"), checks every byte went
// out, flushes it to disk and renames it over the target in one step; the folder is created
// when missing. A failure leaves the previous target untouched.
Status writeFileAtomically(const std::string& target, const std::string& bytes, mode_t mode = 0644);

// Appends one line (a line feed is added) with a single write, creating the file and its
// folder when needed.
Status appendLine(const std::string& file, const std::string& line);

// The whole file, NotFound when it does not exist; refuses files over `maxBytes`.
Result<std::string> readWholeFile(const std::string& file, std::size_t maxBytes = 16 * 1024 * 1024);

}  // namespace zaruza::platform
