#pragma once

// Records the identity set and the URIs asked to open; can fail the opening.

#include "platform/shell.h"

#include <mutex>
#include <optional>
#include <vector>

namespace zaruza::platform::testing {

class FakeShell : public Shell {
public:
    void failOpening(std::optional<Error> error);
    std::vector<std::string> openedUris() const;

    void setAppUserModelId(const std::string& id) override;
    std::string appUserModelId() const override;
    Status openUri(const std::string& uri) override;

private:
    mutable std::mutex m_mutex;
    std::string m_id;
    std::optional<Error> m_error;
    std::vector<std::string> m_uris;
};

}  // namespace zaruza::platform::testing
