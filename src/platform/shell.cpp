/*
 * Derives a desktop-entry name from the application id and checks the form of a URI. Both go byte
 * by byte over explicit ASCII ranges, so the locale has no influence.
 */
#include "platform/shell.h"

namespace zaruza::platform {

Shell::~Shell() = default;

std::string Shell::desktopFileName() const { return desktopFileNameFor(appUserModelId()); }

std::string desktopFileNameFor(const std::string& id)
{
    std::string out;
    out.reserve(id.size());
    // Each byte outside the kept set becomes its own "_", so the length stays the same: "My App"
    // gives "My_App", and a two-byte UTF-8 letter gives "__".
    for (unsigned char c : id) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-';
        out.push_back(keep ? static_cast<char>(c) : '_');
    }
    return out;
}

Status checkUri(const std::string& uri)
{
    const auto colon = uri.find(':');
    if (colon == std::string::npos || colon == 0)
        return Error::invalidArgument("not an address with a scheme: " + uri);
    auto alpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Requiring a letter first is what rules out a leading "-", which a handler could take for an
    // option.
    if (!alpha(static_cast<unsigned char>(uri[0])))
        return Error::invalidArgument("not an address with a scheme: " + uri);
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(uri[i]);
        if (!(alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return Error::invalidArgument("not an address with a scheme: " + uri);
    }
    // The bytes are unsigned, so those from 0x80 up pass; as negative chars they would fall under
    // the 0x20 test.
    for (unsigned char c : uri) {
        if (c <= 0x20 || c == 0x7f)
            return Error::invalidArgument("the address holds blanks or control characters");
    }
    return okStatus();
}

}  // namespace zaruza::platform
