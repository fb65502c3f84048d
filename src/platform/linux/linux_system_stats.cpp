#include "platform/linux/linux_system_stats.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace zaruza::platform {

namespace {

std::atomic<std::uint64_t> g_nextId{1};

struct CpuReading {
    unsigned long long total = 0;
    unsigned long long idle = 0;
};

// Read with stdio: these are small files and a single read keeps a sample cheap.
bool readSmallFile(const std::string& path, std::string& out)
{
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    char buf[8192];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    out.assign(buf, n);
    return n > 0;
}

}  // namespace

double roundToTenth(double value)
{
    // Correctly rounded on the exact binary value, ties to even, as Python's round(x, 1):
    // scaling by 10 first would turn 12.35 (stored just below) into an exact half.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
    if (r.ec != std::errc())
        return std::nearbyint(value * 10.0) / 10.0;
    double out = value;
    std::from_chars(buf, r.ptr, out);
    return out;
}

LinuxSystemStats::LinuxSystemStats(PathMap paths, std::string statFile, std::string meminfoFile)
    : m_paths(std::move(paths)), m_stat(std::move(statFile)), m_meminfo(std::move(meminfoFile)),
      m_id(g_nextId.fetch_add(1))
{
}

Result<double> LinuxSystemStats::cpuLoadSincePrevious()
{
    std::string text;
    if (!readSmallFile(m_stat, text))
        return Error::fromErrno(errno ? errno : EIO, "read " + m_stat);
    if (text.compare(0, 4, "cpu ") != 0)
        return Error::osError("no CPU line in " + m_stat);
    unsigned long long v[10] = {};
    const int n = std::sscanf(text.c_str() + 4, "%llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1],
                              &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    if (n < 4)
        return Error::osError("unreadable CPU line in " + m_stat);
    // Guest time is already part of user time, so it stays out of the total.
    CpuReading now;
    for (int k = 0; k < std::min(n, 8); ++k)
        now.total += v[k];
    now.idle = v[3] + (n > 4 ? v[4] : 0);

    thread_local std::unordered_map<std::uint64_t, CpuReading> previous;
    CpuReading& prev = previous[m_id];
    const CpuReading before = prev;
    prev = now;
    if (now.total <= before.total || now.total - before.total == 0)
        return 0.0;
    const double dTotal = static_cast<double>(now.total - before.total);
    const double dIdle = now.idle >= before.idle ? static_cast<double>(now.idle - before.idle) : 0.0;
    const double busy = std::clamp((dTotal - dIdle) / dTotal * 100.0, 0.0, 100.0);
    return roundToTenth(busy);
}

Result<double> LinuxSystemStats::memoryLoad()
{
    std::string text;
    if (!readSmallFile(m_meminfo, text))
        return Error::fromErrno(errno ? errno : EIO, "read " + m_meminfo);
    auto field = [&](const char* key) -> std::optional<unsigned long long> {
        const auto pos = text.find(key);
        if (pos == std::string::npos)
            return std::nullopt;
        return std::strtoull(text.c_str() + pos + std::strlen(key), nullptr, 10);
    };
    const auto total = field("MemTotal:");
    const auto avail = field("MemAvailable:");
    if (!total || !avail || *total == 0)
        return Error::osError("unreadable memory figures in " + m_meminfo);
    const double used = static_cast<double>(*total - std::min(*avail, *total));
    return roundToTenth(used / static_cast<double>(*total) * 100.0);
}

Result<DiskUsage> LinuxSystemStats::diskUsage(const std::string& path)
{
    if (auto s = refuseNul({path}); !s.ok())
        return s.error();
    const auto host = m_paths.toHost(path);
    if (!host)
        return Error::notFound("the drive of " + path + " is not ready");
    struct statvfs st {};
    if (::statvfs(host->c_str(), &st) != 0)
        return Error::fromErrno(errno, path);
    DiskUsage u;
    // Blocks reserved for another user (root's reserve, or a quota) are neither usable nor
    // used by us: like df, the total is what is used plus what this user may still take, so
    // a volume with a large reserve does not read as mostly full.
    const std::uint64_t used_blocks = st.f_blocks > st.f_bfree ? st.f_blocks - st.f_bfree : 0;
    u.total = (used_blocks + static_cast<std::uint64_t>(st.f_bavail)) * st.f_frsize;
    u.free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    if (u.free > u.total)
        u.free = u.total;
    u.usedPercent =
        u.total ? roundToTenth(static_cast<double>(u.total - u.free) / static_cast<double>(u.total) * 100.0) : 0.0;
    return u;
}

}  // namespace zaruza::platform
