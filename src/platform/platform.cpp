/*
 * Keeps one process-wide platform pointer behind a mutex, built on first use and swapped by
 * install or by a scope object.
 */
#include "platform/platform.h"

#include <mutex>

namespace zaruza::platform {

namespace {

std::mutex& installMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const Platform>& installed()
{
    static std::shared_ptr<const Platform> p;
    return p;
}

}  // namespace

std::shared_ptr<const Platform> current()
{
    {
        std::lock_guard lock(installMutex());
        if (installed())
            return installed();
    }
    // Built outside the lock: construction may itself be slow or call current().
    auto fresh = makeDefaultPlatform();
    std::lock_guard lock(installMutex());
    // Another thread may have installed a platform meanwhile; that one wins. The spare was
    // declared before the lock, so it is destroyed after unlocking.
    if (!installed())
        installed() = std::move(fresh);
    return installed();
}

void install(std::shared_ptr<const Platform> platform)
{
    std::shared_ptr<const Platform> old;
    {
        std::lock_guard lock(installMutex());
        old = std::move(installed());
        installed() = std::move(platform);
    }
    // `old` is released here, outside the lock.
}

ScopedPlatform::ScopedPlatform(std::shared_ptr<const Platform> platform)
{
    std::lock_guard lock(installMutex());
    // This may be null; putting null back makes the next current() build the default again.
    m_previous = std::move(installed());
    installed() = std::move(platform);
}

ScopedPlatform::~ScopedPlatform() { install(std::move(m_previous)); }

}  // namespace zaruza::platform
