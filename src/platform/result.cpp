/*
 * Turns errno values into typed errors, rejects texts with an embedded NUL and names error kinds
 * for messages. The original errno stays in the error as its code, so grouping several values
 * under one kind loses nothing.
 */
#include "platform/result.h"

#include <cerrno>
#include <cstring>

namespace zaruza::platform {

Error Error::fromErrno(int err, const std::string& what)
{
    // With ENOENT and "gio" the text is "gio: " followed by the system's message; an empty prefix
    // leaves out the colon as well.
    std::string text = what.empty() ? std::string(std::strerror(err)) : what + ": " + std::strerror(err);
    switch (err) {
    case ENOENT:
    case ESRCH:
    case ENOTDIR:
        return notFound(std::move(text), err);
    case EACCES:
    case EPERM:
    case EROFS:
        return accessDenied(std::move(text), err);
    case ETIMEDOUT:
        // Built directly because the timedOut helper takes no code and would store 0; the same
        // holds for the two kinds below.
        return {ErrorKind::TimedOut, std::move(text), err};
    case EINVAL:
    case ENAMETOOLONG:
        return {ErrorKind::InvalidArgument, std::move(text), err};
    case ENOSYS:
    case ENODEV:
    case ENXIO:
        return {ErrorKind::Unavailable, std::move(text), err};
    default:
        return osError(std::move(text), err);
    }
}

Status refuseNul(std::initializer_list<std::string_view> texts)
{
    // The search covers the view's full length, so a NUL is found only if the caller's view
    // reaches past it. An empty list passes.
    for (std::string_view t : texts)
        if (t.find('\0') != std::string_view::npos)
            return Error::invalidArgument("a path or argument holds a NUL character");
    return okStatus();
}

Status refuseNul(const std::vector<std::string>& texts)
{
    for (const auto& t : texts)
        if (t.find('\0') != std::string::npos)
            return Error::invalidArgument("a path or argument holds a NUL character");
    return okStatus();
}

const char* kindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NotFound:
        return "not found";
    case ErrorKind::AccessDenied:
        return "access denied";
    case ErrorKind::TimedOut:
        return "timed out";
    case ErrorKind::InvalidArgument:
        return "invalid argument";
    case ErrorKind::Unavailable:
        return "unavailable";
    case ErrorKind::OsError:
        return "system error";
    }
    return "system error";
}

}  // namespace zaruza::platform
