#include "platform/result.h"

#include <cerrno>
#include <cstring>

namespace zaruza::platform {

Error Error::fromErrno(int err, const std::string& what)
{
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

const char* kindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NotFound: return "not found";
    case ErrorKind::AccessDenied: return "access denied";
    case ErrorKind::TimedOut: return "timed out";
    case ErrorKind::InvalidArgument: return "invalid argument";
    case ErrorKind::Unavailable: return "unavailable";
    case ErrorKind::OsError: return "system error";
    }
    return "system error";
}

}  // namespace zaruza::platform
