#pragma once

// Outcome types shared by every platform facility: an operation returns its value or an
// Error, never throws across the layer boundary.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zaruza::platform {

enum class ErrorKind {
    NotFound,  // no such file, key, value or program; a process that has vanished
    AccessDenied,  // refused by the system or by this layer's own guard (host mode)
    TimedOut,  // a wait or a child process ran past its deadline
    InvalidArgument,  // the request itself is malformed
    Unavailable,  // the facility does not exist on this machine
    OsError,  // any other operating-system failure
};

struct Error {
    ErrorKind kind = ErrorKind::OsError;
    std::string message;
    std::int64_t osCode = 0;  // errno (or a Windows error code in a native backend); 0 if none

    static Error notFound(std::string m, std::int64_t code = 0) { return {ErrorKind::NotFound, std::move(m), code}; }
    static Error accessDenied(std::string m, std::int64_t code = 0)
    {
        return {ErrorKind::AccessDenied, std::move(m), code};
    }
    static Error timedOut(std::string m) { return {ErrorKind::TimedOut, std::move(m), 0}; }
    static Error invalidArgument(std::string m) { return {ErrorKind::InvalidArgument, std::move(m), 0}; }
    static Error unavailable(std::string m) { return {ErrorKind::Unavailable, std::move(m), 0}; }
    static Error osError(std::string m, std::int64_t code = 0) { return {ErrorKind::OsError, std::move(m), code}; }
    // Maps an errno value to the closest kind (ENOENT/ESRCH -> NotFound, EACCES/EPERM -> AccessDenied, ...).
    static Error fromErrno(int err, const std::string& what);
};

// Either a value or an Error. Accessing the wrong alternative is a programming error
// (checked by std::get), so callers test ok() first.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_v); }
    T& value() & { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    template <class U>
    T value_or(U&& fallback) const
    {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const { return std::get<1>(m_v); }
    ErrorKind kind() const { return error().kind; }  // only when !ok()

private:
    std::variant<T, Error> m_v;
};

using Status = Result<std::monostate>;
inline Status okStatus() { return Status(std::monostate{}); }

// Short English text for an error kind ("access denied", ...), for messages.
const char* kindName(ErrorKind kind);

// InvalidArgument when any of the texts holds a NUL byte. A system call would see only the
// text before it, so a path or argument with one must be refused before it is checked or used.
Status refuseNul(std::initializer_list<std::string_view> texts);
Status refuseNul(const std::vector<std::string>& texts);

}  // namespace zaruza::platform
