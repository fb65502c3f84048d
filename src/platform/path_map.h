#pragma once

// Which host folder each Windows drive stands for, and back.

#include <optional>
#include <string>
#include <vector>

namespace zaruza::platform {

class PathMap {
public:
    // Drive letter (any case) to an absolute host folder ("/" or "/tmp/sim/C").
    void mapDrive(char letter, std::string hostFolder);
    // The drive a rooted path without a drive letter belongs to.
    void setDefaultDrive(char letter) { m_defaultDrive = letter; }

    // Host path for an absolute Windows path; none for a relative, network or unmapped one,
    // or one holding a NUL. The text is checked as written, then normalised; ".." never
    // climbs above the drive root.
    std::optional<std::string> toHost(const std::string& windowsPath) const;
    // Windows form of an absolute host path through the longest matching host folder;
    // none when no mapped folder holds it.
    std::optional<std::string> fromHost(const std::string& hostPath) const;
    // The host folder a drive letter maps to.
    std::optional<std::string> driveFolder(char letter) const;

    // C: is "/".
    static PathMap hostDefault();
    // C: is <root>/C, Z: is "/".
    static PathMap simulated(const std::string& simRoot);

private:
    struct Entry {
        char letter;
        std::string folder;  // no trailing "/" except for "/" itself
    };
    std::vector<Entry> m_entries;
    char m_defaultDrive = 'C';
};

}  // namespace zaruza::platform
