#include "core/json_file.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"

#include <QFile>

#include <cstring>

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

WriteResult write_file_atomically(const QString& target, const QByteArray& bytes)
{
    const auto written = platform::writeFileAtomically(QFile::encodeName(target).toStdString(),
                                                       std::string(bytes.constData(), std::size_t(bytes.size())));
    if (written.ok())
        return WriteResult{};
    // The system's own words for the page's status line, without the temporary file's name.
    const platform::Error& e = written.error();
    return WriteResult{false,
                       e.osCode != 0 ? QString::fromLocal8Bit(std::strerror(int(e.osCode)))
                                     : QString::fromStdString(e.message)};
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
