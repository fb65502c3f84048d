#include "core/json_file.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zaruza {

std::optional<Json> read_json_file(const QString& path)
{
    // Only a regular file of bounded size is read (a link to /dev/zero never ends), and text
    // nested too deeply for the recursive walks over a value is refused before it is built.
    const auto bytes = platform::readWholeFile(QFile::encodeName(path).toStdString(), platform::kMaxJsonFileBytes);
    if (!bytes.ok())
        return std::nullopt;
    // A byte-order mark is not JSON; a file that starts with one is rejected as a whole.
    if (bytes->rfind("\xEF\xBB\xBF", 0) == 0)
        return std::nullopt;
    // The parser rejects invalid UTF-8 inside strings as a parse error.
    return platform::parseBoundedJson(*bytes);
}

QByteArray to_json_text(const Json& value)
{
    // Structure line breaks are the only raw LFs in the dump: a line break inside a string
    // is written as the escape \n, so turning LF into CR LF touches structure only.
    const std::string dumped = value.dump(2, ' ', false, Json::error_handler_t::replace);
    QByteArray out;
    out.reserve(qsizetype(dumped.size() + dumped.size() / 16));
    for (char c : dumped) {
        if (c == '\n')
            out.append('\r');
        out.append(c);
    }
    return out;
}

WriteResult write_file_atomically(const QString& target, const QString& tmp_path, const QByteArray& bytes)
{
    const QByteArray tmp = QFile::encodeName(tmp_path);
    const QByteArray dst = QFile::encodeName(target);
    auto failure = [&](int err) {
        ::unlink(tmp.constData());
        return WriteResult{false, QString::fromLocal8Bit(std::strerror(err))};
    };

    // A stale temporary file (or a link planted in its place) is removed, then the file is
    // created fresh without following links.
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // Do not unlink here: when open failed the path may be something we must not remove
        // (a directory standing where the temporary file goes).
        return WriteResult{false, QString::fromLocal8Bit(std::strerror(err))};
    }
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return failure(err);
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failure(err);
    }
    if (::close(fd) != 0)
        return failure(errno);
    if (::rename(tmp.constData(), dst.constData()) != 0)
        return failure(errno);
    // The rename itself must survive a power loss too: flush the folder that records it.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return WriteResult{};
}

bool json_truthy(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        return !value.empty();
    }
    return false;
}

}  // namespace zaruza
