/*
 * Translates paths between Windows and host form through a small list of drive letters and
 * folders. Letters are upper-cased and folders trimmed when stored, so lookups and prefix tests
 * can compare them directly. Towards the host, a path is checked, normalised, split into drive and
 * rest, and joined to the drive's folder; the way back picks the deepest folder that holds the
 * path and normalises the result.
 */
#include "platform/path_map.h"

#include "platform/winpath.h"

#include <cctype>

namespace zaruza::platform {

namespace {

// The cast matters because toupper is undefined for a negative char other than EOF.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string trimFolder(std::string folder)
{
    // Stopping at one character keeps "/" itself, while "/tmp/sim/" becomes "/tmp/sim".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

void PathMap::mapDrive(char letter, std::string hostFolder)
{
    letter = upper(letter);
    hostFolder = trimFolder(std::move(hostFolder));
    // Mapping a letter again replaces its folder, so a letter has at most one entry.
    for (auto& e : m_entries) {
        if (e.letter == letter) {
            e.folder = std::move(hostFolder);
            return;
        }
    }
    m_entries.push_back({letter, std::move(hostFolder)});
}

std::optional<std::string> PathMap::driveFolder(char letter) const
{
    letter = upper(letter);
    for (const auto& e : m_entries)
        if (e.letter == letter)
            return e.folder;
    return std::nullopt;
}

std::optional<std::string> PathMap::toHost(const std::string& windowsPath) const
{
    if (windowsPath.find('\0') != std::string::npos)
        return std::nullopt;  // the host would see only the text before the NUL
    // The raw text must already be absolute: normalising first would let a relative text
    // such as ".\Z:\etc" turn into a path on another drive.
    {
        const auto [drive, rest] = winpath::splitDrive(windowsPath);
        if (rest.empty() || (rest[0] != '\\' && rest[0] != '/'))
            return std::nullopt;  // relative or drive-relative
        if (!drive.empty() && (drive.size() != 2 || drive[1] != ':'))
            return std::nullopt;  // network path
    }
    const std::string norm = winpath::normalize(windowsPath);
    const auto [drive, rest] = winpath::splitDrive(norm);
    if (rest.empty() || rest[0] != '\\')
        return std::nullopt;
    // A rooted path without a drive, such as "\temp", keeps this default letter.
    char letter = m_defaultDrive;
    if (!drive.empty()) {
        if (drive.size() != 2 || drive[1] != ':')
            return std::nullopt;
        letter = drive[0];
    }
    const auto folder = driveFolder(letter);
    if (!folder)
        return std::nullopt;
    std::string tail = rest.substr(1);
    // A "\" inside a component cannot be expressed on the host; after normalising there is
    // none left, so every "\" here is a separator.
    for (char& c : tail)
        if (c == '\\')
            c = '/';
    if (tail.empty())
        return *folder;
    // The root folder already ends in the separator: with Z: at "/", "Z:\etc\hosts" gives
    // "/etc/hosts" and not "//etc/hosts".
    return *folder == "/" ? "/" + tail : *folder + "/" + tail;
}

std::optional<std::string> PathMap::fromHost(const std::string& hostPath) const
{
    if (hostPath.empty() || hostPath[0] != '/')
        return std::nullopt;
    const Entry* best = nullptr;
    for (const auto& e : m_entries) {
        // The character after the prefix must be "/", otherwise "/tmp/simple" would count as lying
        // under "/tmp/sim".
        const bool under = e.folder == "/" || hostPath == e.folder
            || (hostPath.size() > e.folder.size() && hostPath.compare(0, e.folder.size(), e.folder) == 0
                && hostPath[e.folder.size()] == '/');
        // The strict comparison lets the earlier entry win when two drives share one folder.
        if (under && (!best || e.folder.size() > best->folder.size()))
            best = &e;
    }
    if (!best)
        return std::nullopt;
    // The extra 1 skips the separator. When the path is the folder itself there is none, and the
    // clamp keeps substr from throwing and leaves an empty tail, giving the drive root.
    std::string tail =
        best->folder == "/" ? hostPath.substr(1) : hostPath.substr(std::min(hostPath.size(), best->folder.size() + 1));
    std::string out;
    out += best->letter;
    out += ":\\";
    for (char c : tail)
        out += c == '/' ? '\\' : c;
    return winpath::normalize(out);
}

PathMap PathMap::hostDefault()
{
    PathMap map;
    map.mapDrive('C', "/");
    return map;
}

PathMap PathMap::simulated(const std::string& simRoot)
{
    PathMap map;
    map.mapDrive('C', trimFolder(simRoot) + "/C");
    map.mapDrive('Z', "/");
    return map;
}

}  // namespace zaruza::platform
