#pragma once

// The desktop shell: the application's identity for the task bar, and opening a URI
// ("steam://rungameid/...") with the handler the desktop has for its scheme.

#include "platform/result.h"

#include <string>

namespace zaruza::platform {

class Shell {
public:
    virtual ~Shell();

    // Windows' application user model identity; on Linux the same name serves as the
    // desktop-entry name (desktopFileName), which groups the windows in the task bar.
    virtual void setAppUserModelId(const std::string& id) = 0;
    virtual std::string appUserModelId() const = 0;
    std::string desktopFileName() const;

    // Hands the URI to its default handler. A failure to start the handler, or a handler
    // that reports failure, comes back as an error.
    virtual Status openUri(const std::string& uri) = 0;
};

// A desktop-entry name made of the id: letters, digits, ".", "_" and "-" kept, anything else
// turned into "_".
std::string desktopFileNameFor(const std::string& id);

// Checks that a text is an absolute URI that can be handed to a handler as one argument:
// a scheme ("letter, then letters, digits, + - ."), a colon, and no control characters or
// blanks. The check also keeps a URI from being read as a command-line option.
Status checkUri(const std::string& uri);

}  // namespace zaruza::platform
