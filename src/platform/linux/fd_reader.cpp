/*
 * Drains a descriptor into a string with a plain read loop that stops at end of file, past a size
 * limit or, if asked, at a short read.
 */
#include "platform/linux/fd_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zaruza::platform {

int readToEnd(int fd, std::string& out, const ReadOptions& options)
{
    out.clear();
    char buf[65536];
    const std::size_t chunk = std::min(options.chunk, sizeof buf);
    for (;;) {
        const ssize_t n = ::read(fd, buf, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        // Checked after the append, so on this return `out` holds up to one chunk more than the
        // limit.
        if (out.size() > options.maxBytes)
            return kReadTooLarge;
        if (options.shortReadEnds && static_cast<std::size_t>(n) < chunk)
            break;
    }
    return 0;
}

}  // namespace zaruza::platform
