#pragma once

// The simulated machine's shell: an opened URI is only written, as one JSON line {"uri"},
// to the log. An optional file {"openUriError": "text"} makes every opening fail with that
// text instead, to show how the program copes with a handler that cannot start.

#include "platform/shell.h"

#include <mutex>

namespace zaruza::platform {

class SimShell : public Shell {
public:
    SimShell(std::string uriLog, std::string configFile);

    void setAppUserModelId(const std::string& id) override;
    std::string appUserModelId() const override;
    Status openUri(const std::string& uri) override;

private:
    std::string m_log, m_config;
    mutable std::mutex m_mutex;
    std::string m_id;
};

}  // namespace zaruza::platform
