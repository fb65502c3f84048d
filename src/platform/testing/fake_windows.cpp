/*
 * Answers window queries from a list filled by the test and logs the close requests that succeed.
 * Queries about one window go through find, under the mutex that guards all the state. The
 * foreground id and the enumeration bypass find, so they can name a window whose own queries then
 * fail.
 */
#include "platform/testing/fake_windows.h"

namespace zaruza::platform::testing {

void FakeWindowSystem::addWindow(Window window)
{
    std::lock_guard lock(m_mutex);
    m_windows.push_back(std::move(window));
}

void FakeWindowSystem::setForeground(std::optional<WindowId> window)
{
    std::lock_guard lock(m_mutex);
    m_foreground = window;
}

void FakeWindowSystem::failWindow(WindowId window)
{
    std::lock_guard lock(m_mutex);
    m_failing.insert(window);
}

void FakeWindowSystem::failEnumeration(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_enumError = std::move(error);
}

std::vector<WindowId> FakeWindowSystem::closeRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_closes;
}

int FakeWindowSystem::ownerQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_ownerQueries;
}

// The caller must already hold m_mutex, which is not recursive and so is not locked here. A window
// marked by failWindow fails even if it was never added. Of two windows with the same id the one
// added first is found, and the result is a copy.
Result<FakeWindowSystem::Window> FakeWindowSystem::find(WindowId id) const
{
    if (m_failing.count(id))
        return Error::osError("the window cannot be examined", 1400);
    for (const auto& w : m_windows) {
        if (w.id == id)
            return w;
    }
    return Error::notFound("no such window", 1400);
}

std::optional<WindowId> FakeWindowSystem::foregroundWindow()
{
    std::lock_guard lock(m_mutex);
    return m_foreground;
}

Result<WindowOwner> FakeWindowSystem::owner(WindowId window)
{
    std::lock_guard lock(m_mutex);
    // Counted before the lookup, so queries that fail count too.
    ++m_ownerQueries;
    auto w = find(window);
    if (!w.ok())
        return w.error();
    return WindowOwner{w->thread, w->pid};
}

Result<std::vector<WindowId>> FakeWindowSystem::topLevelWindows()
{
    std::lock_guard lock(m_mutex);
    if (m_enumError)
        return *m_enumError;
    std::vector<WindowId> ids;
    for (const auto& w : m_windows)
        ids.push_back(w.id);
    return ids;
}

Result<bool> FakeWindowSystem::isVisible(WindowId window)
{
    std::lock_guard lock(m_mutex);
    auto w = find(window);
    if (!w.ok())
        return w.error();
    return w->visible;
}

Result<std::string> FakeWindowSystem::className(WindowId window)
{
    std::lock_guard lock(m_mutex);
    auto w = find(window);
    if (!w.ok())
        return w.error();
    return w->className;
}

Status FakeWindowSystem::postClose(WindowId window)
{
    std::lock_guard lock(m_mutex);
    auto w = find(window);
    if (!w.ok())
        return w.error();
    // Reached only when find accepts the window. The window stays in the list, since a close
    // request does not itself close anything.
    m_closes.push_back(window);
    return okStatus();
}

}  // namespace zaruza::platform::testing
