#include "gaming/gaming_session_store.h"

#include "core/paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zaruza {

namespace {

const QString kFileName = QStringLiteral("zaruza_gaming_session.json");

}  // namespace

int json_depth(const Json& value)
{
    // Iterative, so a hostile file cannot exhaust the stack while it is being measured.
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        deepest = std::max(deepest, depth);
        for (const auto& child : *node)
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

GamingSessionStore::GamingSessionStore() : path(QDir(paths().BASE).filePath(kFileName)) {}

QString GamingSessionStore::lock_path() const
{
    QString lock = path;
    if (lock.endsWith(QStringLiteral(".json")))
        lock.chop(5);
    return lock + QStringLiteral(".lock");
}

GamingSessionStore::Lock GamingSessionStore::lock(QString* error)
{
    const auto taken = m_lock.tryLock(QFile::encodeName(lock_path()).toStdString());
    if (!taken.ok()) {
        if (error)
            *error = QString::fromStdString(taken.error().message);
        return Lock::Failed;
    }
    return *taken ? Lock::Taken : Lock::HeldElsewhere;
}

bool GamingSessionStore::locked_elsewhere()
{
    // A holder creates the lock file before it locks it; without one there is no holder, and
    // the question is answered without writing anything.
    if (m_lock.held() || !QFile::exists(lock_path()))
        return false;
    const bool elsewhere = lock() == Lock::HeldElsewhere;
    m_lock.release();
    return elsewhere;
}

std::optional<Json> GamingSessionStore::load() const
{
    auto data = read_json_file(path);
    if (!data || !data->is_object() || json_depth(*data) > MAX_DEPTH)
        return std::nullopt;
    return data;
}

WriteResult GamingSessionStore::save(const Json& data) const
{
    if (!data.is_object())
        return WriteResult{false, QStringLiteral("the session record is not an object")};
    if (json_depth(data) > MAX_DEPTH)
        return WriteResult{false, QStringLiteral("the session record is nested too deeply")};
    try {
        // Text that is not UTF-8 cannot be written as JSON; fail before touching a file.
        (void)data.dump();
    } catch (const Json::exception& e) {
        return WriteResult{false, QString::fromUtf8(e.what())};
    }
    return write_file_atomically(path, to_json_text(data));
}

WriteResult GamingSessionStore::clear() const
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return WriteResult{false, QString::fromLocal8Bit(std::strerror(errno))};
    return WriteResult{};
}

}  // namespace zaruza
