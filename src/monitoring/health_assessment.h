#pragma once

#include "monitoring/health_result.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zaruza::platform {
struct Platform;
}

namespace zaruza {

// Size and free space of a volume, in bytes.
struct DriveSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

// Used share of a volume in percent, rounded to one decimal; 0.0 for a volume without size.
double used_percent_one_decimal(const DriveSpace& space);

// Scores one set of measurements into a health result. `samples` are the load samples of the
// last minutes (oldest first), `windows_status` what the status probe found (any key may be
// missing), `system_drive` the space of the system drive (none when it could not be read) and
// `now` the wall-clock time stamped on the result. Touches nothing outside its arguments.
HealthResult assess_health(const std::vector<LoadSample>& samples, const QJsonObject& windows_status,
                           const std::optional<DriveSpace>& system_drive, double now);

// The root folder of the system drive: %SystemDrive% with one backslash, "C:\" when unset.
std::string system_drive_root(const platform::Platform& platform);

// The same assessment, reading the system drive and the wall clock through the platform.
HealthResult assess_health(const std::vector<LoadSample>& samples, const QJsonObject& windows_status,
                           const platform::Platform& platform);

}  // namespace zaruza
