#pragma once

// The desktop's own URI handling: "xdg-open URI", or "gio open URI" where xdg-open is
// missing, found in the given folders only. The handler is given a short while to report;
// one that is still running then has started the target and counts as success.

#include "platform/shell.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace zaruza::platform {

class XdgShell : public Shell {
public:
    explicit XdgShell(std::vector<std::string> searchDirs,
                      std::chrono::milliseconds reportWait = std::chrono::milliseconds(5000));

    void setAppUserModelId(const std::string& id) override;
    std::string appUserModelId() const override;
    Status openUri(const std::string& uri) override;

private:
    std::vector<std::string> m_searchDirs;
    std::chrono::milliseconds m_wait;
    mutable std::mutex m_mutex;
    std::string m_id;
};

}  // namespace zaruza::platform
