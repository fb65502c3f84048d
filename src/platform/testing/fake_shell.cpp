/*
 * Keeps the requested URIs and the last identity set under one mutex, so a test can read them
 * while another thread uses the shell.
 */
#include "platform/testing/fake_shell.h"

namespace zaruza::platform::testing {

void FakeShell::failOpening(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
}

std::vector<std::string> FakeShell::openedUris() const
{
    std::lock_guard lock(m_mutex);
    return m_uris;
}

void FakeShell::setAppUserModelId(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_id = id;
}

std::string FakeShell::appUserModelId() const
{
    std::lock_guard lock(m_mutex);
    return m_id;
}

Status FakeShell::openUri(const std::string& uri)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the outcome is decided, so a URI that is refused still shows up in
    // openedUris.
    m_uris.push_back(uri);
    if (m_error)
        return *m_error;
    return checkUri(uri);
}

}  // namespace zaruza::platform::testing
